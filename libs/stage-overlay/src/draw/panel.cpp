// The themed panel and its parts: shadow, halo, frosted glass, edge.
#include <algorithm>
#include <cmath>

#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/grain.hpp"

namespace stage_overlay::draw {
namespace {

constexpr themes::Rgb kWhite{255, 255, 255};

}  // namespace

void Surface::shadow(float x, float y, float w, float h, float radius, float size) {
  const float d = size * theme_->shadow;
  if (!(d > 0) || theme_->bare) return;
  const float r = snapped_radius(radius);
  const MaybePath base = rrect(x, y, w, h, r);
  if (!base) return;
  const float dy = 0.45f * d;
  // Six rings around the panel, each the space between a grown, lowered
  // rectangle and the panel: they stack darker towards the panel.
  for (int n = 6; n >= 1; --n) {
    const float m = static_cast<float>(n) * d / 6;
    MaybePath ring = rrect(x - m, y - m + dy, w + 2 * m, h + 2 * m, r + m);
    if (!ring) continue;
    ring->append(*base);
    paint(ring, Solid{Color::of(kBlack, 18)}, false, true);
  }
  paint(base, Solid{Color::of(kBlack, 90)}, false, false);
}

void Surface::halo(themes::Rgb rgb, float x, float y, float w, float h, float radius) {
  const float g = theme_->glow;
  if (!(g > 0)) return;
  const float a = std::max(0.06f * h, 1.5f);
  const MaybePath outline = shape(x, y, w, h, radius);
  stroke(outline, Solid{Color::of(rgb, byte(std::min(1.0f, 0.12f * g)))}, 5 * a);
  stroke(outline, Solid{Color::of(rgb, byte(std::min(1.0f, 0.2f * g)))}, 3 * a);
  stroke(outline, Solid{Color::of(rgb, byte(std::min(1.0f, 0.35f * g)))}, 1.6f * a);
}

void Surface::frost(float x, float y, float w, float h, float radius) {
  const float f = theme_->frost;
  if (!(f > 0)) return;
  // Sheen over the upper half.
  paint(shape(x, y, w, h, radius),
        vgrad(Color::of(kWhite, byte(std::min(1.0f, 0.16f * f))), Color::of(kWhite, 0), y, y + 0.55f * h));
  grain(x, y, w, h, static_cast<int>(std::round(std::min(f, 1.0f) * 5)));
  // A thin light rim just inside the outline, brighter at the top.
  const float s = std::max(0.125f * unit_, 1.0f);
  const float i = 1.5f * s;
  stroke(shape(x + i, y + i, w - 2 * i, h - 2 * i, std::max(radius - i, 0.0f)),
         vgrad(Color::of(kWhite, byte(std::min(1.0f, 0.55f * f))), Color::of(kWhite, byte(std::min(1.0f, 0.06f * f))),
               y, y + h),
         s);
}

void Surface::grain(float x, float y, float w, float h, int strength) {
  if (strength == 0 || pixels_.size() != std::size_t{width_} * height_ * 4) return;
  // The pixel box in whole-picture rows, clamped to this surface's rows.
  auto clamp_to = [](double v, double lo, double hi) {
    return static_cast<std::int64_t>(std::isnan(v) ? lo : std::clamp(v, lo, hi));
  };
  const double top = first_row_, bottom = static_cast<double>(first_row_) + height_;
  const std::int64_t x0 = clamp_to(std::floor(x), 0, width_), x1 = clamp_to(std::ceil(x + w), 0, width_);
  const std::int64_t y0 = clamp_to(std::floor(y), top, bottom), y1 = clamp_to(std::ceil(y + h), top, bottom);
  if (x0 >= x1 || y0 >= y1) return;
  with_pixels([&](std::span<std::uint8_t> pixels) {
    for (std::int64_t row = y0; row < y1; ++row) {
      std::uint8_t* line = pixels.data() + static_cast<std::size_t>(row - first_row_) * width_ * 4;
      for (std::int64_t col = x0; col < x1; ++col) {
        std::uint8_t* px = line + col * 4;
        const int alpha = px[3];
        // Only solid pixels: the grain must not show on soft edges.
        if (alpha <= 159) continue;
        const int g = grain::GRAIN[static_cast<std::size_t>((row % 64) * 64 + col % 64)];
        const int shift = g * strength / 128;  // truncates towards zero
        // Up to the alpha, so the pixel stays validly premultiplied.
        for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(std::clamp(px[c] + shift, 0, alpha));
      }
    }
  });
}

void Surface::edge(float x, float y, float w, float h, float radius, float alpha) {
  const themes::Theme& t = *theme_;
  if (t.bare || !(alpha > 0) || !(t.edge_w > 0)) return;
  const float s = std::max(t.edge_w * h, 1.0f);
  stroke(shape(x + s / 2, y + s / 2, w - s, h - s, radius), Solid{Color::of(t.edge, byte(std::min(alpha, 1.0f)))}, s);
}

void Surface::panel(float x, float y, float w, float h, float radius) {
  const themes::Theme& t = *theme_;
  if (t.bare) return;
  shadow(x, y, w, h, radius, std::clamp(0.12f * h, 4.0f, 18.0f));
  halo(t.edge, x, y, w, h, radius);
  paint(shape(x, y, w, h, radius), body(y, y + h, 0));
  frost(x, y, w, h, radius);
  if (t.edge_alpha > 0 && t.edge_w > 0) edge(x, y, w, h, radius, t.edge_alpha);
}

}  // namespace stage_overlay::draw
