/*
 * Lays the controls out from left to right in points times the scale, and maps a pixel position
 * back to a control by the same rectangles.
 */
#include "rim_paint/hud_layout.hpp"

#include <algorithm>
#include <cmath>

namespace rim_paint {
namespace {

std::uint32_t to_u32(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0));
}

bool within(double v, double start, double length) { return start <= v && v < start + length; }

}  // namespace

HudLayout HudLayout::make(double scale) {
  const double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
  const double h = std::round(30 * s);
  const double mid = h * 0.5;
  HudLayout layout;
  layout.scale = s;
  const std::uint8_t kinds[] = {kBrightness, kKelvin, kThickness};
  // At scale 1 the rows start at 27, 127 and 227, between the toggle (4 to 26) and the close
  // button (328 to 350).
  for (int i = 0; i < 3; ++i) {
    const double left = (27 + 100 * i) * s;
    layout.rows[i] = {.hit = {left, 0, 100 * s, h},
                      .icon = {left + 5 * s, mid - 8 * s, 16 * s, 16 * s},
                      .track = {left + 25 * s, mid - 2 * s, 70 * s, 4 * s},
                      .kind = kinds[i]};
  }
  layout.toggle = {4 * s, mid - 11 * s, 22 * s, 22 * s};
  layout.close = {328 * s, mid - 11 * s, 22 * s, 22 * s};
  layout.width = to_u32(std::round(354 * s));
  layout.height = to_u32(h);
  return layout;
}

std::uint8_t HudLayout::hit(double x, double y) const {
  // Written as negations so that NaN is turned away too.
  if (!(x >= 0) || !(y >= 0)) return kNone;
  if (x >= width || y >= height) return kNone;
  // Only x is tested for the two buttons, so they react over the panel's full height. Ranges are
  // half-open: at scale 1, x = 127 belongs to the second row alone.
  if (within(x, toggle.x, toggle.w)) return kToggle;
  if (within(x, close.x, close.w)) return kClose;
  for (const HudRow& row : rows)
    if (within(x, row.hit.x, row.hit.w) && within(y, row.hit.y, row.hit.h)) return row.kind;
  return kNone;
}

}  // namespace rim_paint
