/*
 * Gives the classic screens their shared drawing operations on top of `draw::Surface`. The fills
 * and strokes convert theme colours and pass the path on, while text and pictures are first scaled
 * to their target. `layer` redirects a whole piece of drawing by handing its callback a `Frame`
 * with another surface, so content has to draw through the frame it receives. The look gradient is
 * computed anew from elapsed time and keeps no state.
 */
#include "paint.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stage_overlay/draw/face.hpp"
#include "stage_overlay/draw/text.hpp"

namespace stage_overlay::classic {
namespace {

// Compares exactly, so even a tiny movement or scale counts as a transform and takes the buffered
// path in `layer`.
bool is_identity(const draw::Affine& a) {
  return a.xx == 1 && a.yx == 0 && a.xy == 0 && a.yy == 1 && a.x0 == 0 && a.y0 == 0;
}

// The path the look's gradient centre travels, corner by corner.
constexpr std::array<draw::Point, 5> kLookPath = {{{0, 0.5f}, {1, 0.5f}, {1, 1}, {0, 1}, {0, 0.5f}}};

}  // namespace

std::optional<draw::Image> Frame::picture(std::string_view address) const {
  // An empty address or an unset lookup counts as no picture, which lets callers go straight to
  // their placeholder.
  if (address.empty() || !pictures) return std::nullopt;
  return pictures(address);
}

draw::Color color(Rgb rgb, float alpha) {
  return {static_cast<float>(rgb.r) / 255.0f, static_cast<float>(rgb.g) / 255.0f, static_cast<float>(rgb.b) / 255.0f,
          std::clamp(alpha, 0.0f, 1.0f)};
}

// Fast at first, then settling: halfway through the time, 1 - 0.5³ = 0.875 of the way is done.
float ease_out(float t) {
  const float k = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - k * k * k;
}

void fit_text(draw::Surface& s, FaceKind face, Rgb rgb, std::string_view text, float size, float alpha, float x,
              float y, float max_width) {
  const draw::Face& chosen = draw::faces::FACES[face == FaceKind::Text ? 0 : 1];
  draw::Type type{chosen, size, alpha, rgb};
  const float width = type.width(text);
  // Treats width as proportional to size, so one measurement is enough: 1200 into 900 scales by
  // 0.75. At 2000 into 900 the factor stops at 0.55, leaving about 1100 for `clip` to cut.
  if (width > max_width && width > 0) type.size = size * std::max(max_width / width, 0.55f);
  s.text(type, type.clip(text, max_width), draw::Align::Center, x, y);
}

void cover_picture(draw::Surface& s, const draw::Image& image, float x, float y, float w, float h, float radius) {
  const float iw = static_cast<float>(image.width());
  const float ih = static_cast<float>(image.height());
  const float across = w / iw;
  // The larger ratio covers both sides. `std::max` would return a NaN in its first argument, as
  // from 0 / 0, so that case takes the height's ratio instead.
  const float scale = std::isnan(across) ? h / ih : std::max(across, h / ih);
  // Splits the overflow evenly: a 400 × 200 image in a 300 × 300 box scales by 1.5 to 600 × 300
  // and starts 150 left of the box, whose path cuts off both sides.
  const draw::Affine place = draw::Affine::scale(scale, scale).then(
      draw::Affine::translate(x + (w - scale * iw) / 2, y + (h - scale * ih) / 2));
  s.paint(draw::rrect(x, y, w, h, radius), draw::ImagePattern{image, place, draw::Filter::Bilinear});
}

void fill(draw::Surface& s, const draw::MaybePath& path, Rgb rgb, float alpha) {
  s.paint(path, draw::Solid{color(rgb, alpha)});
}

void fill_gradient(draw::Surface& s, const draw::MaybePath& path, draw::Point from, Rgb first, draw::Point to,
                   Rgb second, float alpha) {
  s.paint(path, draw::LinearGradient{from, to, {{0, color(first, alpha)}, {1, color(second, alpha)}}});
}

void stroke(draw::Surface& s, const draw::MaybePath& path, Rgb rgb, float alpha, float width) {
  s.stroke(path, draw::Solid{color(rgb, alpha)}, width);
}

draw::Affine about_centre(const Frame& f, double scale, double dx, double dy) {
  const double cx = f.w / 2.0, cy = f.h / 2.0;
  // The centre goes to the origin for the scaling and back afterwards; `dx` and `dy` join in the
  // last step, so they are not scaled.
  return draw::Affine::translate(-cx, -cy)
      .then(draw::Affine::scale(scale, scale))
      .then(draw::Affine::translate(cx + dx, cy + dy));
}

// Drawing into a separate buffer first makes opacity apply to the finished picture, so overlapping
// parts do not show through one another as they would if faded singly.
void layer(const Frame& f, float opacity, const draw::Affine& transform, const Content& content) {
  const float alpha = std::clamp(opacity, 0.0f, 1.0f);
  if (alpha >= 1 && is_identity(transform)) return content(f);
  // Invisible content is not run at all, so callers cannot count on side effects of the callback.
  if (alpha <= 0) return;
  const std::uint32_t width = f.surface.width(), height = f.surface.height();
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  {
    draw::Surface own(pixels, width, height, f.surface.theme());
    // Only the surface changes; the canvas measures stay the same because the buffer is as large
    // as the canvas. The values must follow the order of the members in `Frame`.
    content(Frame{own, f.battle, f.pictures, f.blurs, f.clock, f.timing, f.w, f.h, f.u, f.p});
  }
  const auto image = draw::Image::from_premultiplied(width, height, std::move(pixels));
  // Here `content` runs a second time, without opacity or transform, so it must be repeatable.
  if (!image) return content(f);
  f.surface.picture(*image, transform, draw::Filter::Bilinear, alpha);
}

void layer(const Frame& f, float opacity, const Content& content) { layer(f, opacity, draw::Affine{}, content); }

Rgb look_color(float hue) {
  const float sector_f = std::floor(hue / 60.0f);
  // Hue 360 would be sector 6; held at 5 with x = 0 it yields the same red as hue 0. Negative hues
  // use sector 0.
  const int sector = sector_f >= 5 ? 5 : sector_f < 0 ? 0 : static_cast<int>(sector_f);
  const float x = 0.7f * (1.0f - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1.0f));
  constexpr float c = 0.7f;
  const std::array<std::array<float, 3>, 6> sectors = {
      {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}}};
  const auto channel = [](float v) {
    return static_cast<std::uint8_t>(std::clamp(std::round((v + 0.15f) * 255.0f), 0.0f, 255.0f));
  };
  const auto& rgb = sectors[static_cast<std::size_t>(sector)];
  return {channel(rgb[0]), channel(rgb[1]), channel(rgb[2])};
}

void look_gradient(const Frame& f, const Look& look, float elapsed_ms) {
  std::vector<draw::Stop> stops;
  for (std::size_t k = 0; k < look.hues.size(); ++k) {
    // Stops lie a third apart, and a fourth or later hue sits at 1.
    stops.push_back({std::min(static_cast<float>(k) / 3.0f, 1.0f), color(look_color(look.hues[k]), 0.2f)});
  }
  const float period = static_cast<float>(std::max<std::uint64_t>(look.period_ms, 1));
  const float ratio = elapsed_ms / period;
  // Places the time on one of four equal legs. With a period of 8000 and 3000 elapsed, q is 1.5:
  // halfway along leg 1, at (1, 0.75).
  const float q = (ratio - std::floor(ratio)) * 4.0f;
  // Capped at 3 so that `j + 1` stays within the five path points even if rounding brings `q` to
  // 4.
  const int j = std::min(static_cast<int>(std::floor(q)), 3);
  float s = std::clamp(q - static_cast<float>(j), 0.0f, 1.0f);
  // Smoothstep slows the motion to a stop at the corners, hiding the sharp turns.
  s = s * s * (3 - 2 * s);
  const draw::Point a = kLookPath[static_cast<std::size_t>(j)], b = kLookPath[static_cast<std::size_t>(j) + 1];
  const draw::Point at{a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s};
  // The centre moves against the path and beyond the canvas: x goes from 2w at path position 0 to
  // -w at 1.
  const draw::Point c{2 * f.w - 3 * f.w * at.x, 2 * f.h - 3 * f.h * at.y};
  const float r = f.w + f.h;
  f.surface.paint(draw::rect(0, 0, f.w, f.h), draw::LinearGradient{{c.x - r, c.y - r}, {c.x + r, c.y + r}, stops});
}

}  // namespace stage_overlay::classic
