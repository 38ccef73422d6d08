#pragma once
// The stage has no audio: its 3-D scene runs on a steady clock of 100 beats
// per minute with fixed music levels.
#include "core/music_frame.hpp"

namespace renderer {

inline constexpr float kSteadyTempoBpm = 100.0f;

// The frame input at stage time `t` (seconds). Only the clock and the levels
// up to `air` are filled; the kick table, later levels and the gate stay 0.
core::features::MusicFrame steady_music_frame(float t);

}  // namespace renderer
