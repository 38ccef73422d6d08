#pragma once
// Ducking: music and stage sound sink while the streamer speaks (−6 dB) or
// effects sound (−3 dB), and come back slowly once both have been quiet for
// 600 ms. One step per 5 ms block.
#include "mixer/fader.hpp"

namespace mixer::duck {

inline constexpr float kVoiceDuckDb = -6.0f;
inline constexpr float kEffectsDuckDb = -3.0f;

// Starts as after long silence: no speech, nothing ducked.
struct State {
  float noise_floor_db = -100.0f;
  float voice_score = 0.0f;  // 0 to 200; 200 is speech
  float voice_hold_ms = 0.0f;
  float effects_hold_ms = 0.0f;
  float level_db = 0.0f;  // 0: nothing ducked
};

// The duck gain at the start and at the end of a block.
struct Ramp {
  float from = 1.0f;
  float to = 1.0f;
};

// Advances `state` by one block. `voice_peak`: the microphone bus's peak times
// its fader gain; `effects_peak`: the effects bus's peak times its fader gain.
Ramp step(State& state, float voice_peak, float effects_peak, const Ducking& switches);

}  // namespace mixer::duck
