#pragma once
// Camera pictures for tests.
#include <cstdint>

#include "vcam_core/frame.hpp"

namespace vision_test {

// A black BGRA camera picture.
inline vcam_core::DecodedFrame black_camera(std::uint32_t width, std::uint32_t height) {
  vcam_core::DecodedFrame frame;
  frame.width = width;
  frame.height = height;
  frame.data.assign(std::size_t{width} * height * 4, 0);
  return frame;
}

}  // namespace vision_test
