// Glows, the avatar placeholder, pictures and pre-rendered layers.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/elements/banded.hpp"
#include "target.hpp"

namespace stage_overlay::draw {

// The rim keeps the same rgb at alpha 0, so only the opacity fades, not the hue. A radius that
// radial() refuses draws nothing.
void Surface::glow(themes::Rgb rgb, float cx, float cy, float radius, float alpha) {
  auto light = radial({cx, cy}, radius,
                      {{0, Color::of(rgb, byte(std::clamp(alpha, 0.0f, 1.0f)))}, {1, Color::of(rgb, 0)}});
  if (light) paint(circle(cx, cy, radius), *light, false);
}

// Walks an ellipse 0.62 by 0.5 (half axes, in units of size) centred 0.9 below the middle, and
// pulls in whatever leaves a circle of radius 0.97.
std::vector<Point> silhouette_points(float cx, float cy, float size) {
  std::vector<Point> points;
  points.reserve(32);
  for (int i = 0; i < 32; ++i) {
    const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / 32;
    const float l = 0.62f * std::cos(theta);
    const float m = 0.5f * std::sin(theta) + 0.9f;
    // The lowest point has m = 1.4, so k = 0.693 brings it to 0.97; the highest has m = 0.4 and
    // stays put, as k is capped at 1.
    const float k = std::min(0.97f / std::sqrt(l * l + m * m), 1.0f);
    points.push_back({cx + l * k * size, cy + m * k * size});
  }
  return points;
}

void Surface::silhouette(themes::Rgb rgb, float cx, float cy, float size) {
  const Solid colour{Color::of(rgb, 230)};
  // The head ends 0.14 below the middle and the shoulders begin at 0.4, so the two translucent
  // fills never stack.
  paint(circle(cx, cy - 0.2f * size, 0.34f * size), colour);
  paint(polygon(silhouette_points(cx, cy, size)), colour);
}

void Surface::image_circle(const Image& image, float cx, float cy, float r) {
  const float iw = static_cast<float>(image.width()), ih = static_cast<float>(image.height());
  // For a 200 x 100 image and r = 50, s is max(0.5, 1) = 1; the shift then starts the image at cx
  // - 100, centring it with its sides cut off.
  const float s = std::max(2 * r / iw, 2 * r / ih);  // cover: the short side fills the circle
  const Affine place =
      Affine::scale(s, s).then(Affine::translate((2 * r - s * iw) / 2 + cx - r, (2 * r - s * ih) / 2 + cy - r));
  paint(circle(cx, cy, r), ImagePattern{image, place, Filter::Bilinear});
}

void Surface::image_fit(const Image& image, float x, float y, float w, float h) {
  const float iw = static_cast<float>(image.width()), ih = static_cast<float>(image.height());
  // A 200 x 100 image in a 100 x 100 box gets s = 0.5, so it is 100 x 50 with 25 free above and
  // below.
  const float s = std::min(w / iw, h / ih);  // contain: bands where the shapes differ
  const float dw = s * iw, dh = s * ih;
  const float left = x + (w - dw) / 2, top = y + (h - dh) / 2;
  paint(rect(left, top, dw, dh), ImagePattern{image, Affine::scale(s, s).then(Affine::translate(left, top))});
}

std::function<void(Surface&)> layer_painter(const Image& pixmap, Rect rect, float opacity, float scale) {
  opacity = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
  Affine place;
  Filter filter;
  if (std::abs(scale - 1) < 0.001f) {
    // Whole pixels, unfiltered: an unscaled layer is an exact copy.
    place = Affine::translate(std::round(rect.x), std::round(rect.y));
    filter = Filter::Nearest;
  } else {
    // Scales about the rectangle's centre, which is why it moves to the origin first. With x = 10,
    // w = 100 and scale 2, the left edge goes 0, -50, -100, then -40, while the centre stays at
    // 60.
    place = Affine::translate(-rect.w / 2, -rect.h / 2)
                .then(Affine::scale(scale, scale))
                .then(Affine::translate(rect.x + rect.w / 2, rect.y + rect.h / 2));
    filter = Filter::Bilinear;
  }
  return picture_painter(pixmap, place, filter, opacity);
}

std::function<void(Surface&)> picture_painter(const Image& image, const Affine& place, Filter filter, float opacity) {
  // Captured by value, so the painter doesn't depend on the caller's variables, and it draws on
  // whichever surface it is handed rather than on one fixed at creation.
  return [=](Surface& surface) { surface.target_->draw_image(image, place, filter, opacity); };
}

void Surface::layer(const Image& pixmap, Rect rect, float opacity, float scale) {
  auto draw = layer_painter(pixmap, rect, opacity, scale);
  // Scale counts twice because both sides grow: 400 x 300 at scale 2 covers 480000 pixels. The
  // product is taken in double.
  if (static_cast<double>(rect.w) * rect.h * scale * scale < elements::kBandedPixels)
    draw(*this);
  else
    elements::banded(*this, *theme_, draw);
}

void Surface::picture(const Image& image, const Affine& place, Filter filter, float opacity) {
  // The determinant is the factor by which the transform changes area, 0.25 for half size both
  // ways; its absolute value keeps mirrored pictures positive.
  const double covered = static_cast<double>(image.width()) * image.height() *
                         std::abs(place.xx * place.yy - place.xy * place.yx);
  auto draw = picture_painter(image, place, filter, std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f));
  if (covered < elements::kBandedPixels)
    draw(*this);
  else
    elements::banded(*this, *theme_, draw);
}

}  // namespace stage_overlay::draw
