/*
 * Makes the colours and gradients that shapes are filled with, converting between bytes and
 * fractions on the way. Gradients are checked as they are built: a vertical one without usable
 * ends falls back to a solid colour, while a radial one that can't be drawn yields nothing, which
 * callers must test for.
 */
#include "stage_overlay/draw/shader.hpp"

#include <algorithm>
#include <cmath>

namespace stage_overlay::draw {
namespace {

std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

// A zero determinant flattens the plane onto a line or point, so no inverse exists.
bool invertible(const Affine& t) {
  double det = t.xx * t.yy - t.xy * t.yx;
  return std::isfinite(det) && det != 0;
}

}  // namespace

// In 32-bit arithmetic, as the fractions are: 0.9f · 255 is 229.5 there (230),
// but 229.4999... in 64 bits.
std::uint8_t byte(float fraction) {
  // Caught first, since clamp lets NaN through and converting it to an integer is undefined.
  if (std::isnan(fraction)) return 0;
  return static_cast<std::uint8_t>(std::clamp(std::round(fraction * 255.0f), 0.0f, 255.0f));
}

Color Color::of(themes::Rgb rgb, std::uint8_t alpha) {
  return {rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, alpha / 255.0f};
}

Shader vgrad(Color top, Color bottom, float y0, float y1) {
  if (y0 == y1 || !std::isfinite(y0) || !std::isfinite(y1)) return Solid{top};
  return LinearGradient{{0, y0}, {0, y1}, {{0, top}, {1, bottom}}};
}

Shader side_gradient(themes::Rgb rgb, std::uint8_t alpha, float y0, float y1) {
  // Light comes from above: a channel of 100 becomes 134 at the top and 70 at the bottom.
  auto lighter = [](std::uint8_t c) { return channel(c + (255 - c) * 0.22); };
  auto darker = [](std::uint8_t c) { return channel(c * 0.7); };
  themes::Rgb top{lighter(rgb.r), lighter(rgb.g), lighter(rgb.b)};
  themes::Rgb bottom{darker(rgb.r), darker(rgb.g), darker(rgb.b)};
  return vgrad(Color::of(top, alpha), Color::of(bottom, alpha), y0, y1);
}

std::optional<Shader> radial(Point center, float radius, std::vector<Stop> stops, Affine transform) {
  // Written as !(radius > 0) so that NaN is refused too.
  if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y) ||
      !invertible(transform))
    return std::nullopt;
  return RadialGradient{center, radius, std::move(stops), transform};
}

}  // namespace stage_overlay::draw
