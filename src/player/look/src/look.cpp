/*
 * Turns a look's settings into numbers the compositor and the green key can use, and maps output
 * points back into the camera picture. sanitized() brings stored values into range. transform()
 * and source_point() clamp neither the rectangle nor the rotation, so they expect a sanitized
 * look, while Crop::window() and Green::params() apply their own limits.
 */
#include "player/look/look.hpp"

#include <algorithm>
#include <cmath>

namespace player::look {
namespace {

constexpr std::int16_t clamp100(std::int16_t v) { return std::clamp<std::int16_t>(v, -100, 100); }

// The output frame's size, the unit of a layer's place on it.
constexpr double kOutWidth = vcam_core::kOutputSize.width;
constexpr double kOutHeight = vcam_core::kOutputSize.height;

}  // namespace

// Left and top are limited first, and right and bottom get what remains of 9500, so at least 500
// of 10000 stays visible on each axis. Left 5000 with right 5000 gives right 4500 and a window
// 0.05 wide.
Crop Crop::limited() const {
  Crop c;
  c.left = std::min<std::uint16_t>(left, 9500);
  c.top = std::min<std::uint16_t>(top, 9500);
  c.right = std::min<std::uint16_t>(right, static_cast<std::uint16_t>(9500 - c.left));
  c.bottom = std::min<std::uint16_t>(bottom, static_cast<std::uint16_t>(9500 - c.top));
  return c;
}

Window Crop::window() const {
  const Crop c = limited();
  return {c.left / 10000.0, c.top / 10000.0, (10000.0 - c.left - c.right) / 10000.0,
          (10000.0 - c.top - c.bottom) / 10000.0};
}

std::array<float, 3> Green::key_colour() const {
  if (!color) return kDefaultKeyColour;
  return {(*color)[0] / 255.0f, (*color)[1] / 255.0f, (*color)[2] / 255.0f};
}

// Strength 100 halves the lead and saturation thresholds (k = 0.5) and -100 raises them by half (k
// = 1.5). Softness is exponential: -100 halves the smoothness, 100 doubles it.
KeyParams Green::params() const {
  const float s = static_cast<float>(clamp100(strength)) / 100.0f;
  const float k = 1.0f - 0.5f * s;
  const auto key = key_colour();
  return KeyParams{
      .lead_low = 0.015f * k,
      .lead_high = 0.05f * k,
      .sat_low = 0.04f * k,
      .sat_high = 0.075f * k,
      .key_r = key[0],
      .key_g = key[1],
      .key_b = key[2],
      .similarity = 0.3f + 0.2f * s,
      .smoothness = 0.1f * std::exp2(static_cast<float>(clamp100(softness)) / 100.0f),
      .spill = static_cast<float>(std::min<std::uint8_t>(glow, 100)) / 100.0f,
  };
}

Look Look::sanitized() const {
  Look l = *this;
  // Adding 45 before dividing rounds to the nearest quarter turn, and the mask wraps a full turn
  // to 0: 314 gives 3, so 270, while 315 gives 4, so 0.
  l.rotation = static_cast<std::uint16_t>(((std::uint32_t{rotation} + 45) / 90 & 3) * 90);
  l.rect.w = std::clamp<std::uint32_t>(rect.w, 64, 4320);
  l.rect.h = std::clamp<std::uint32_t>(rect.h, 64, 7680);
  // Uses the width already clamped above, so at least 64 pixels stay on the output: width 1080
  // allows x from -1016 to 1016.
  l.rect.x = std::clamp<std::int32_t>(rect.x, 64 - static_cast<std::int32_t>(l.rect.w), 1016);
  l.rect.y = std::clamp<std::int32_t>(rect.y, 64 - static_cast<std::int32_t>(l.rect.h), 1856);
  l.crop = crop.limited();
  l.brightness = clamp100(brightness);
  l.contrast = clamp100(contrast);
  l.saturation = clamp100(saturation);
  l.gamma = clamp100(gamma);
  l.green.strength = clamp100(green.strength);
  l.green.softness = clamp100(green.softness);
  l.green.glow = std::min<std::uint8_t>(green.glow, 100);
  return l;
}

gpu_compositor::Transform Look::transform() const {
  gpu_compositor::Transform t;
  constexpr auto out_w = static_cast<float>(kOutWidth), out_h = static_cast<float>(kOutHeight);
  t.rect = {static_cast<float>(rect.x) / out_w, static_cast<float>(rect.y) / out_h, static_cast<float>(rect.w) / out_w,
            static_cast<float>(rect.h) / out_h};
  const Orientation m = orientation();
  t.m = {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]), static_cast<float>(m[3])};
  t.color = {1.0f + static_cast<float>(contrast) / 100.0f, static_cast<float>(brightness) / 200.0f,
             std::exp2(-static_cast<float>(gamma) / 100.0f), 1.0f + static_cast<float>(saturation) / 100.0f};
  const Window w = crop.window();
  t.crop = {static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.w), static_cast<float>(w.h)};
  return t;
}

std::optional<std::pair<double, double>> source_point(const Look& look, const Window& window, std::uint32_t width,
                                                      std::uint32_t height, double x, double y) {
  // The negated test also turns away NaN, so a rectangle of zero width gives no point instead of a
  // bad one.
  const double u = (x * kOutWidth - look.rect.x) / look.rect.w;
  if (!(u >= 0 && u < 1)) return std::nullopt;
  if (width == 0 || height == 0) return std::nullopt;
  const double v = (y * kOutHeight - look.rect.y) / look.rect.h;
  if (!(v >= 0 && v < 1)) return std::nullopt;
  const Orientation m = look.orientation();
  const double wp = turns_sideways(m) ? height : width;
  const double hp = turns_sideways(m) ? width : height;
  const double a = look.rect.w / window.w;
  const double b = look.rect.h / window.h;
  // The larger scale covers; a side that is not a number is left out.
  const double sa = a / wp, sb = b / hp;
  // One scale serves both axes, so the picture keeps its proportions; the axis with the smaller
  // scale gets a factor below 1 and loses its edges equally on both sides.
  const double s = std::isnan(sa) ? sb : std::isnan(sb) ? sa : std::max(sa, sb);
  const double fx = sa / s, fy = sb / s;
  const double p = (u * window.w + window.x - 0.5) * fx;
  const double q = (v * window.h + window.y - 0.5) * fy;
  const double px = p * m[0] + q * m[1];
  const double py = p * m[2] + q * m[3];
  // Clamping keeps rounding at the edges from leaving 0..1.
  return std::pair{std::clamp(px + 0.5, 0.0, 1.0), std::clamp(py + 0.5, 0.0, 1.0)};
}

}  // namespace player::look
