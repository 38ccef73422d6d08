#include "gpu_compositor/transform.hpp"

#include <algorithm>
#include <cmath>

namespace gpu_compositor {
namespace {

// Halves away from zero, at least 1.
float whole_at_least_one(float v) { return std::max(1.0f, std::round(v)); }

}  // namespace

std::array<float, 2> Transform::fit(float sw, float sh) const {
  const float bw = whole_at_least_one(kOutputWidth * rect[2] / crop[2]);
  const float bh = whole_at_least_one(kOutputHeight * rect[3] / crop[3]);
  float x, y;
  if (m[0] == 0.0f) {  // a quarter turn: the box's sides swap
    x = bh;
    y = bw;
  } else if (m[1] == 0.0f && m[2] == 0.0f) {
    x = bw;
    y = bh;
  } else {  // a free angle: the box's sides measured along the source's axes
    x = whole_at_least_one(1.0f / std::hypot(m[0] / bw, m[1] / bh));
    y = whole_at_least_one(1.0f / std::hypot(m[2] / bw, m[3] / bh));
  }
  const float t = std::max(x / sw, y / sh);
  return {x / (t * sw), y / (t * sh)};
}

std::array<float, 2> Transform::to_output(float sw, float sh, std::array<float, 2> point) const {
  const auto f = fit(sw, sh);
  const float rx = (point[0] - 0.5f) / f[0];
  const float ry = (point[1] - 0.5f) / f[1];
  const float det = m[0] * m[3] - m[1] * m[2];
  const float dx = (m[3] * rx - m[1] * ry) / det;
  const float dy = (m[0] * ry - m[2] * rx) / det;
  const float qx = (dx + 0.5f - crop[0]) / crop[2];
  const float qy = (dy + 0.5f - crop[1]) / crop[3];
  return {rect[0] + qx * rect[2], rect[1] + qy * rect[3]};
}

}  // namespace gpu_compositor
