#pragma once
// The face detector's input: the camera picture turned upright and shrunk to
// 480 pixels on its longer side, one gray byte a pixel.
#include <cstdint>
#include <optional>
#include <vector>

#include "player/look/orientation.hpp"
#include "vcam_core/frame.hpp"

namespace vision::face {

struct Gray {
  std::vector<std::uint8_t> pixels;  // width x height, row-major, no gaps
  std::uint32_t width = 0;           // even, at least 2
  std::uint32_t height = 0;          // even, at least 2

  // Nearest sampling; BGRA by integer luma weights, NV12 by its luma bytes.
  // Nothing for a frame without size or with fewer bytes than its size needs.
  static std::optional<Gray> from_frame(const vcam_core::DecodedFrame& frame, const player::look::Orientation& m);
};

}  // namespace vision::face
