#pragma once
// Sampling a camera picture through its orientation matrix: the camera pixel
// that a point of the upright picture shows.
#include <algorithm>
#include <cstdint>

namespace vision::sampling {

// The camera index at the centred fraction a + b (the two products of a matrix
// row), truncated and kept inside 0..size - 1.
inline std::uint32_t source_index(float a, float b, std::uint32_t size) {
  const float at = (a + 0.5f + b) * static_cast<float>(size);
  if (!(at > 0)) return 0;
  return std::min(static_cast<std::uint32_t>(at), size - 1);
}

}  // namespace vision::sampling
