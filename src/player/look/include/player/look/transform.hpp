#pragma once
// The placement of a picture on the output, as the GPU compositor takes it.
// Declared here until the GPU compositor exists; it moves there with the same
// namespace and layout.
#include <array>

namespace gpu_compositor {

struct Transform {
  std::array<float, 4> rect{0, 0, 1, 1};   // x, y, width, height as fractions of the output
  std::array<float, 4> m{1, 0, 0, 1};      // 2 x 2 matrix, first row then second row
  std::array<float, 4> color{1, 0, 1, 1};  // contrast factor, brightness offset, gamma exponent, saturation factor
  std::array<float, 4> crop{0, 0, 1, 1};   // window x, y, width, height as fractions of the picture

  bool operator==(const Transform&) const = default;
};
static_assert(sizeof(Transform) == 64);

}  // namespace gpu_compositor
