#pragma once
// The camera rig: where the scene camera stands and what it looks at in each
// frame, a pure function of the camera record, the scene seed and the music
// position. The framed shot list is not played here.
#include <array>
#include <cstdint>

#include "core/camera.hpp"

namespace show_core::rig {

struct CameraPose {
  std::array<float, 3> position{};
  std::array<float, 3> target{};
  friend bool operator==(const CameraPose&, const CameraPose&) = default;
};

// The rig's position and look-at point at `time` seconds and beat `beat`.
CameraPose pose(const scene::Camera& camera, std::uint64_t seed, float time, float beat);

// tan of the camera's pitch, held within -80 to 80 degrees.
float pitch_tan(const scene::Camera& camera);

}  // namespace show_core::rig
