// The surface itself, plain drawing, and the theme's outline and fills.
#include "stage_overlay/draw/surface.hpp"

#include <algorithm>
#include <cmath>

#include "target.hpp"

namespace stage_overlay::draw {

Surface::Surface(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                 const themes::Theme& theme)
    : Surface(pixels, width, height, theme, 0) {}

// The unit is the shorter side over 135, so 270 gives 2. The height is that of the rows held here,
// so a surface with only part of a picture's rows needs the constructor below to keep the whole
// picture's unit.
Surface::Surface(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                 const themes::Theme& theme, std::uint32_t first_row)
    : Surface(pixels, width, height, theme, first_row, static_cast<float>(std::min(width, height)) / 135.0f) {}

// The theme is kept by pointer and the pixels as a span, so both must outlive the surface. The
// target draws into the same bytes that pixels_ views.
Surface::Surface(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                 const themes::Theme& theme, std::uint32_t first_row, float unit)
    : pixels_(pixels),
      width_(width),
      height_(height),
      first_row_(first_row),
      unit_(unit),
      theme_(&theme),
      target_(std::make_unique<Target>(pixels, width, height, first_row)) {}

Surface::~Surface() = default;

void Surface::paint(const MaybePath& path, const Shader& shader, bool anti_alias, bool even_odd) {
  if (path) target_->fill(*path, shader, anti_alias, even_odd);
}

void Surface::paint_faded(const MaybePath& path, const Shader& shader, float opacity) {
  if (path) target_->fill_faded(*path, shader, std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f));
}

void Surface::stroke(const MaybePath& path, const Shader& shader, float width) {
  if (path) target_->stroke(*path, shader, width);
}

// The order matters: without the flush, work could miss drawing still pending, and without the
// mark the rasterizer could carry on from outdated contents.
void Surface::with_pixels(const std::function<void(std::span<std::uint8_t>)>& work) {
  target_->flush();
  work(pixels_);
  target_->mark_dirty();
}

// Rounds the themed radius to whole units, at least one: with unit 2, a radius of 5 becomes 6 and
// 0.4 becomes 2. Zero, negative or NaN gives square corners.
float Surface::snapped_radius(float radius) const {
  float r = radius * theme_->round;
  if (!(r > 0) || !(unit_ > 0)) return 0;
  return std::max(std::round(r / unit_), 1.0f) * unit_;
}

MaybePath Surface::shape(float x, float y, float w, float h, float radius) const {
  const float r = snapped_radius(radius);
  switch (theme_->shape) {
    case themes::Shape::Slant: {
      // The lean is capped by height so that wide, low shapes don't tilt too far: 200 x 40 gives
      // min(20, 14) = 14. The radius plays no part here.
      const float t = std::min(0.1f * w, 0.35f * h);
      const Point corners[] = {{x + t, y}, {x + w, y}, {x + w - t, y + h}, {x, y + h}};
      return polygon(corners);
    }
    case themes::Shape::Chamfer: {
      // Cuts only the top left and bottom right corners. A 100 x 50 shape is cut by 14 unless the
      // snapped radius is larger.
      const float t = std::max(0.28f * std::min(w, h), r);
      const Point corners[] = {{x + t, y}, {x + w, y}, {x + w, y + h - t}, {x + w - t, y + h}, {x, y + h}, {x, y + t}};
      return polygon(corners);
    }
    case themes::Shape::Round: break;
  }
  return rrect(x, y, w, h, r);
}

Shader Surface::body(float y0, float y1, float lift) const {
  const themes::Theme& t = *theme_;
  // Frosted panels stay more see-through when lifted.
  const float k = t.frost > 0 ? 1.3f : 2.0f;
  // Lift can only raise the alpha. With panel_alpha 0.4 and lift 0.7, a frosted panel stops at
  // 0.52 while an unfrosted one reaches 0.7.
  const std::uint8_t a = byte(std::clamp(std::max(t.panel_alpha, std::min(lift, k * t.panel_alpha)), 0.0f, 1.0f));
  if (t.flat || t.panel_top == t.panel_bottom) return Solid{Color::of(t.panel_top, a)};
  return vgrad(Color::of(t.panel_top, a), Color::of(t.panel_bottom, a), y0, y1);
}

Shader Surface::side_fill(themes::Rgb rgb, float y0, float y1) const {
  const std::uint8_t a = byte(std::clamp(theme_->fill_alpha, 0.0f, 1.0f));
  if (theme_->flat) return Solid{Color::of(rgb, a)};
  return side_gradient(rgb, a, y0, y1);
}

}  // namespace stage_overlay::draw
