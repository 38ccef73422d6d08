#include "renderer/steady_clock.hpp"

#include <cmath>

namespace renderer {

core::features::MusicFrame steady_music_frame(float t) {
  core::features::MusicFrame frame;
  frame.time_s = t;
  frame.tempo_bpm = kSteadyTempoBpm;
  frame.beat = t * kSteadyTempoBpm / 60.0f;
  frame.bar = frame.beat / 4.0f;
  frame.energy = 0.35f;
  frame.bass = 0.3f;
  frame.mid = 0.3f;
  frame.high = 0.25f;
  // A saw that jumps to 0.25 on every beat and falls to 0 before the next.
  frame.beat_level = (1.0f - (frame.beat - std::floor(frame.beat))) * 0.25f;
  frame.sub = 0.25f;
  frame.air = 0.2f;
  return frame;
}

}  // namespace renderer
