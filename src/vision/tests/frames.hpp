#pragma once
// Camera pictures for tests.
#include <algorithm>
#include <array>
#include <cstdint>

#include "vcam_core/frame.hpp"

namespace vision::testing {

using Bgra = std::array<std::uint8_t, 4>;

// A BGRA camera picture of one colour.
inline vcam_core::DecodedFrame bgra_camera(std::uint32_t width, std::uint32_t height, Bgra colour) {
  vcam_core::DecodedFrame frame;
  frame.width = width;
  frame.height = height;
  frame.data.resize(std::size_t{width} * height * 4);
  if (frame.data.empty()) return frame;
  // The first pixel copied over twice the length each time: a few block
  // copies, where a loop per byte is slow in the unoptimised tests.
  std::ranges::copy(colour, frame.data.begin());
  for (std::size_t done = 4; done < frame.data.size(); done *= 2)
    std::copy_n(frame.data.begin(), std::min(done, frame.data.size() - done), frame.data.begin() + done);
  return frame;
}

// A black BGRA camera picture.
inline vcam_core::DecodedFrame black_camera(std::uint32_t width, std::uint32_t height) {
  return bgra_camera(width, height, {0, 0, 0, 0});
}

}  // namespace vision::testing
