#pragma once
// Camera pictures for tests.
#include <array>
#include <cstdint>

#include "test_support/solid_pixels.hpp"
#include "vcam_core/frame.hpp"

namespace vision::testing {

using Bgra = std::array<std::uint8_t, 4>;

// A BGRA camera picture of one colour.
inline vcam_core::DecodedFrame bgra_camera(std::uint32_t width, std::uint32_t height, Bgra colour) {
  vcam_core::DecodedFrame frame;
  frame.width = width;
  frame.height = height;
  frame.data = test_support::solid_pixels(colour, std::size_t{width} * height);
  return frame;
}

// A black BGRA camera picture.
inline vcam_core::DecodedFrame black_camera(std::uint32_t width, std::uint32_t height) {
  return bgra_camera(width, height, {0, 0, 0, 0});
}

}  // namespace vision::testing
