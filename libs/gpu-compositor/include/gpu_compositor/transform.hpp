#pragma once
// The placement of a picture on the output: where its box lies, how the box
// maps onto the picture (turns and flips), its colour steps and its crop.
// The look of a camera and every scene item produce one; the compositor's
// layer uniform carries its sixteen floats as they are.
#include <array>

#include "vcam_core/frame.hpp"

namespace gpu_compositor {

struct Transform {
  std::array<float, 4> rect{0, 0, 1, 1};   // x, y, width, height as fractions of the output
  std::array<float, 4> m{1, 0, 0, 1};      // 2 x 2 matrix, first row then second row
  std::array<float, 4> color{1, 0, 1, 1};  // contrast factor, brightness offset, gamma exponent, saturation factor
  std::array<float, 4> crop{0, 0, 1, 1};   // window x, y, width, height as fractions of the picture

  bool operator==(const Transform&) const = default;

  // The scale at which a source of sw x sh is sampled so that it covers the
  // box in its own orientation, the overflow cut off evenly on both sides.
  // The larger component is 1.
  std::array<float, 2> fit(float sw, float sh) const;
  // A point of the source picture (fractions 0..1) as fractions of the
  // output: the exact inverse of the shader placement.
  std::array<float, 2> to_output(float sw, float sh, std::array<float, 2> point) const;
};
static_assert(sizeof(Transform) == 64);

// The output every placement is relative to.
inline constexpr float kOutputWidth = static_cast<float>(vcam_core::kOutputSize.width);
inline constexpr float kOutputHeight = static_cast<float>(vcam_core::kOutputSize.height);

}  // namespace gpu_compositor
