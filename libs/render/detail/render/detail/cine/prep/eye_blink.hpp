#pragma once
// How far a pair of eyes has its lids shut at a moment: a seeded blink
// rhythm with occasional double blinks, a blink with a large gaze jump and
// one as the eyes lock onto the camera. Pure functions of their inputs, so
// every frame gives the same lids for the same time.
#include <array>
#include <cstdint>

#include "core/eyes.hpp"

namespace render::cine::prep {

// A value in [0, 1) from the eyes' seed, a salt and a key (a signed index
// taken as its bit pattern), wrapping 64-bit arithmetic.
float hash01(std::uint64_t seed, std::uint64_t salt, std::uint64_t key);

// The slots ⌊x⌋ − 1 and ⌊x⌋ as signed 64-bit indices, saturated (0 for a
// value that is not a number), as their key bit patterns.
std::array<std::uint64_t, 2> slot_keys(float x);
// The signed index a slot key stands for.
inline float slot_time(std::uint64_t key) { return static_cast<float>(static_cast<std::int64_t>(key)); }

// The latest gaze jump of the eyes: when it started (show seconds) and its
// angular size in degrees; none while `shifted` is false.
struct GazeShift {
  bool shifted = false;
  float time = 0.0f;
  float size = 0.0f;
};

// The lid closure of one blink `x` seconds after it started, 0 open to 1 shut.
float blink_shape(const core::eyes::EyesLook& look, float x);

// The lid closure at show time `t`: the largest of the rhythm's blinks, the
// gaze jump's and the camera lock's (which ends at `lock_time`).
float eye_blink_at(const core::eyes::EyesLook& look, const GazeShift& shift, bool locked, float t, float lock_time);

}  // namespace render::cine::prep
