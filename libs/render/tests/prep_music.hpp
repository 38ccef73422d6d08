#pragma once
// The music frame the preparation tests play: a time, a bar position with
// its beat, and the energy every test reaction reads at full level.
#include "core/music_frame.hpp"

namespace prep_music {

inline core::features::MusicFrame music_at(float time, float bar = 0.0f, float energy = 1.0f) {
  core::features::MusicFrame m;
  m.time_s = time;
  m.bar = bar;
  m.beat = bar * 4.0f;
  m.energy = energy;
  return m;
}

}  // namespace prep_music
