#pragma once
// The geometry of the camera layer in the latest frame, process-wide, so that
// a tap on the output can be mapped back into the camera picture.
#include <cstdint>
#include <optional>

#include "player/look/look.hpp"

namespace player::compose {

struct Shown {
  look::Window window;  // the follow or crop window
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  look::Look look;  // sanitized
};

// Empty when the latest frame had no camera frame.
std::optional<Shown> shown();
void set_shown(std::optional<Shown> value);

}  // namespace player::compose
