#pragma once
// The level arithmetic the channel states share: a run's fade in and out,
// an entry's fade from the beat it was made, and the top of the bar range.
#include <cmath>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/fx_states.hpp"

namespace core::fx_channels {

// The shortest fade divided by, so a fade of 0 switches at once.
inline constexpr float kLeastFade = 0.000001f;

// `beat`, or 0 when its bar is at or beyond the top of the range.
inline float walked_beat(float beat) { return bar_of_beat(std::fmax(beat, 0.0f)) >= kTopBar ? 0.0f : beat; }

// A channel with no run: the defaults, with its kick and band.
inline ChannelState idle_state(Channel channel, const ChannelCfg& cfg) {
  ChannelState state;
  state.kick = cfg.kick;
  state.channel = channel;
  state.band = cfg.band;
  return state;
}

// Marks `state` running from `start` to `end` (beats), fading in and out
// over `fade_beats`, at most half the run.
inline void run_at(ChannelState& state, float beat, float start, float end, float fade_beats) {
  const float fade = std::fmin(fade_beats, (end - start) / 2.0f);
  const float divisor = std::fmax(fade, kLeastFade);
  const float in = unit_clamp((beat - start) / divisor);
  const float out = unit_clamp((beat - (end - fade)) / divisor);
  state.status = Status::Running;
  state.progress = unit_clamp((beat - start) / (end - start));
  state.level = smooth(in) * (1.0f - smooth(out));
}

// How far a forced entry made at `start` has faded in (or out) at `beat`.
inline float entry_share(float beat, float start, float fade_beats) {
  return smooth(unit_clamp((beat - start) / std::fmax(fade_beats, kLeastFade)));
}

}  // namespace core::fx_channels
