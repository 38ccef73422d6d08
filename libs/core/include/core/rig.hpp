#pragma once
// The camera rig: where the scene camera stands and what it looks at in each
// frame, a pure function of the camera record, the scene seed and the music
// position, and the camera's framed shots played in bar time.
#include <array>
#include <cstdint>
#include <numbers>
#include <optional>

#include "core/camera.hpp"

namespace core::rig {

// Radians in a degree: the camera records give their angles in degrees.
inline constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

struct CameraPose {
  std::array<float, 3> position{};
  std::array<float, 3> target{};
  friend bool operator==(const CameraPose&, const CameraPose&) = default;
};

// A framed shot placed at some progress through it.
struct ShotPose {
  std::array<float, 3> position{};
  std::array<float, 3> target{};
  float fov = 0.0f;  // vertical, degrees
  float roll = 0.0f;  // radians
  std::uint32_t index = 0;  // the shot's number, counted on across cycles of the list
  std::uint32_t look = 0;
  float exposure = 1.0f;
  friend bool operator==(const ShotPose&, const ShotPose&) = default;
};

// The rig's position and look-at point at `time` seconds and beat `beat`.
CameraPose pose(const scene::Camera& camera, std::uint64_t seed, float time, float beat);

// How far a fly-mode camera has travelled along -z at `beat`: `forward`
// per beat plus `push` each beat, eased in over the beat's first 0.3.
float fly_travel(const scene::Camera& camera, float beat);

// tan of the camera's pitch, held within -80 to 80 degrees.
float pitch_tan(const scene::Camera& camera);

// The shot the camera's list plays at `beat` (the list repeats; a negative
// beat counts as 0), none when the camera has no shots.
std::optional<ShotPose> shot(const scene::Camera& camera, float beat);

// `shot` of `camera` at `progress` (0..1) through it, numbered `index`.
ShotPose shot_pose(const scene::Camera& camera, const scene::Shot& shot, std::uint32_t index, float progress);

}  // namespace core::rig
