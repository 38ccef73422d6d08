#pragma once
// The music clock of one frame: built by the stage renderer program, read by
// the 3-D renderer and the stage scene logic as consecutive 32-bit floats in
// this order. All-zero stands for time 0 and silence.
#include <array>
#include <cstddef>

namespace core::features {

struct MusicFrame {
  std::array<float, 8> kick_strength{};  // the beats floor(beat) - 3 to floor(beat) + 4, 0..1
  std::array<float, 8> kick_offset_s{};  // each kick's distance from its beat's grid time
  float time_s = 0.0f;                   // song time, also the scene's animation clock
  float tempo_bpm = 0.0f;                // 0 when no tempo is known
  float beat = 0.0f;                     // the beat clock, fractional
  float bar = 0.0f;                      // the bar clock; its fraction is the position in the bar
  float energy = 0.0f;
  float bass = 0.0f;
  float mid = 0.0f;
  float high = 0.0f;
  float onset = 0.0f;
  float kick = 0.0f;
  float beat_level = 0.0f;
  float sub = 0.0f;
  float air = 0.0f;  // the band above `high`
  std::array<float, 4> further{};  // levels other subsystems fill
  float groove = 0.0f;
  float kick_nod_gate = 0.0f;  // 0 when no music plays
};
static_assert(offsetof(MusicFrame, time_s) == 16 * 4 && offsetof(MusicFrame, air) == 28 * 4 &&
              offsetof(MusicFrame, groove) == 33 * 4 && sizeof(MusicFrame) == 35 * 4);

}  // namespace core::features
