/*
 * Computes where a picture lands on the output, with boxes held as fractions of its width and
 * height. Content is first fitted into its box, then the box is turned; both keep the centre in
 * place.
 */
#include "player/scene/place.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "vcam_core/frame.hpp"

namespace player::scene {
namespace {

constexpr float kWidth = vcam_core::kOutputSize.width, kHeight = vcam_core::kOutputSize.height;
// The output's height over its width: an item turned a quarter keeps its pixel size.
constexpr float kAspect = kHeight / kWidth;

void recentre(Box& box, float w, float h) {
  const float cx = box[0] + box[2] / 2, cy = box[1] + box[3] / 2;
  box = {cx - w / 2, cy - h / 2, w, h};
}

}  // namespace

gpu_compositor::Transform turn(double rot, Box& box) {
  gpu_compositor::Transform t;
  const double q = rot / 90.0;
  const double k = std::round(q);
  // Quarter turns use exact matrices, free of sine and cosine rounding.
  if (std::abs(q - k) <= 1e-9) {
    const long quarter = static_cast<long>(std::fmod(k, 4.0));
    // Adding 4 lifts negative turns: -90 degrees gives -1, then 3.
    const long turns = (quarter + 4) % 4;
    // With an aspect of 0.5, a 0.4 by 0.2 box becomes 0.1 by 0.8.
    if (turns % 2 == 1) recentre(box, box[3] * kAspect, box[2] / kAspect);
    static constexpr std::array<std::array<float, 4>, 4> kQuarters = {
        {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}}};
    t.m = kQuarters[static_cast<std::size_t>(turns)];
  } else {
    // The rectangle grows to enclose the turned box. Empty boxes skip this, as the matrix divides
    // by both sides.
    const float pw = box[2] * kWidth, ph = box[3] * kHeight;
    if (pw > 0 && ph > 0) {
      const double radians = rot * std::numbers::pi / 180.0;
      const float s = static_cast<float>(std::sin(radians)), c = static_cast<float>(std::cos(radians));
      const float bw = pw * std::abs(c) + ph * std::abs(s), bh = pw * std::abs(s) + ph * std::abs(c);
      recentre(box, bw / kWidth, bh / kHeight);
      t.m = {c * bw / pw, s * bh / pw, -s * bw / ph, c * bh / ph};
    }
  }
  t.rect = box;
  return t;
}

Box fitted(const Box& box, std::uint32_t content_w, std::uint32_t content_h) {
  if (content_w == 0 || content_h == 0) return box;
  const double a = static_cast<double>(content_w) / content_h;
  const double W = double{box[2]} * kWidth, H = double{box[3]} * kHeight;
  // Content of 400x100 in a 200x200 pixel box becomes 200x50.
  const double fw_px = a * H < W ? a * H : W;
  const double fh_px = a * H < W ? H : W / a;
  const float fw = static_cast<float>(fw_px / kWidth), fh = static_cast<float>(fh_px / kHeight);
  return {box[0] + (box[2] - fw) / 2, box[1] + (box[3] - fh) / 2, fw, fh};
}

}  // namespace player::scene
