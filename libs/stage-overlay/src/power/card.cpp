// One power card painted at a moment of its life.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "icons.hpp"
#include "stage_overlay/power.hpp"

namespace stage_overlay::power {
namespace {

using draw::Affine;
using draw::Color;
using draw::Solid;

constexpr themes::Rgb kWhite{255, 255, 255};
constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;  // the SplitMix64 increment

// Mixes the bits so that inputs close together, such as those of neighbouring sparks, give
// unrelated results.
std::uint64_t splitmix64_finalizer(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Clamped before the cast, since converting a float outside the byte range is undefined.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

themes::Rgb toward_white(themes::Rgb c, float f) {
  // Moves a channel the share f of its way to 255: 100 with 0.4 becomes 162.
  auto move = [f](std::uint8_t v) { return channel(v + (255 - v) * f); };
  return {move(c.r), move(c.g), move(c.b)};
}

themes::Rgb times(themes::Rgb c, float f) { return {channel(c.r * f), channel(c.g * f), channel(c.b * f)}; }

// clamp() passes NaN on, so a value that is not finite takes the fallback instead.
float placed(float v, float fallback, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

// 28 sparks flying out of the landing, seeded by the card's start.
void smash_ring(draw::Surface& s, const Design& d, std::uint64_t start, float t, float cx, float cy, float r) {
  // The ring runs from 165 to 585 ms after the start; m goes from 0 to 1 over that time.
  const float m = (t - 165) / 420;
  if (!(m >= 0 && m < 1)) return;
  // Sparks fade and shrink together with g, reaching nothing as the ring ends.
  const float g = 1 - m;
  const Solid spark{Color::of(toward_white(d.light, 0.4f), draw::byte(g))};
  for (std::uint64_t i = 0; i < 28; ++i) {
    // Depends only on the start and the index, so each spark keeps its path from frame to frame
    // without stored state.
    const std::uint64_t h = splitmix64_finalizer(start ^ ((i + 1) * kGoldenGamma));
    // Takes 16 bits of the hash as a number from 0 to 1; the shifts 0, 16 and 32 share no bits.
    auto bits = [h](int shift) { return static_cast<float>((h >> shift) & 0xFFFF) / 65535.0f; };
    const float h0 = bits(0), h1 = bits(16), h2 = bits(32);
    // Each spark owns 1/28 of the circle and strays at most 0.8 of that, so the ring has no large
    // gaps.
    const float a = 2 * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.8f * h0) / 28;
    // Fast at first, then slowing: all sparks start at 0.8 r and end between 1.34 r and 1.7 r,
    // depending on h1.
    const float dist = ((0.6f + 0.4f * h1) * 0.9f * (1 - g * g * g) + 0.8f) * r;
    s.paint(draw::circle(cx + dist * std::cos(a), cy + dist * std::sin(a), (0.5f + 0.5f * h2) * 0.06f * r * g), spark);
  }
}

void draw_icon(draw::Surface& s, const Design& d, themes::Rgb dark, float cx, float cy, float r) {
  const Icon icon = icon_for(d.art);
  const Affine place = Affine::scale(r, r).then(Affine::translate(cx, cy - 0.1f * r));
  // All strokes come before any fill. The white then covers the dark lines where shapes overlap,
  // leaving one outline around the whole icon; finishing shape by shape would leave lines across
  // it.
  for (const IconShape& shape : icon.outline) s.stroke(transformed(shape.path, place), Solid{Color::of(dark)}, 0.09f * r);
  for (const IconShape& shape : icon.outline)
    s.paint(transformed(shape.path, place), Solid{Color::of(kWhite)}, true, shape.even_odd);
  for (const IconShape& shape : icon.detail)
    s.paint(transformed(shape.path, place), Solid{Color::of(d.deep)}, true, shape.even_odd);
}

// Paints from back to front: glow, star, disc, then the label or the icon with its name plate.
void badge(draw::Surface& s, const Design& d, float cx, float cy, float r) {
  const themes::Rgb dark = times(d.deep, 0.22f);
  s.glow(d.light, cx, cy, 1.25f * r, 0.55f);
  const Affine star = Affine::scale(r, r).then(Affine::translate(cx, cy));
  // The lighter star at 0.92 lies over the dark one at 1.0, which leaves a dark rim.
  for (auto [radius, colour] : {std::pair{1.0f, dark}, std::pair{0.92f, d.light}}) {
    std::vector<draw::Point> points = burst(radius);
    for (draw::Point& p : points) p = star.apply(p);
    s.paint(draw::polygon(points), Solid{Color::of(colour)});
  }
  s.paint(draw::circle(cx, cy, 0.69f * r), Solid{Color::of(dark)});
  // Smaller than the dark disc beneath it, so a ring 0.06 r wide stays visible.
  s.paint(draw::circle(cx, cy, 0.63f * r),
          draw::vgrad(Color::of(toward_white(d.deep, 0.25f)), Color::of(times(d.deep, 0.7f)), cy - 0.63f * r,
                      cy + 0.63f * r));
  if (d.art == Art::Multiplier) {
    outlined(s, d.label, dark, cx, cy, 0.9f * r, r);
    return;
  }
  draw_icon(s, d, dark, cx, cy, r);
  // The plate spans 0.42 r to 0.72 r below the centre, covering the icon's lower part, so it is
  // drawn after it. The name sits at its middle, 0.57 r down.
  const float plate_w = 1.15f * r, plate_h = 0.3f * r, plate_top = cy + 0.42f * r;
  const draw::MaybePath plate = draw::rrect(cx - plate_w / 2, plate_top, plate_w, plate_h, 0.15f * r);
  s.paint(plate, Solid{Color::of(dark)});
  s.stroke(plate, Solid{Color::of(d.light)}, 0.03f * r);
  outlined(s, d.name, dark, cx, plate_top + 0.15f * r, 0.24f * r, 0.92f * r);
}

}  // namespace

void outlined(draw::Surface& surface, std::string_view text, themes::Rgb outline, float x, float y, float size,
              float max_width) {
  // Rounds to an even size, 12.9 to 12, so a smoothly growing card steps through fewer text sizes.
  size = 2 * std::round(size / 2);
  if (!(size >= 4)) return;
  const draw::Face& face = draw::faces::FACES[1];
  const float width = draw::Type{face, size}.width(text);
  // Shrinks to fit but never below 55%: text of width 200 with room for 100 is scaled by 0.55 and
  // still sticks out a little.
  if (width > max_width) size *= std::max(max_width / width, 0.55f);
  const float m = std::max(1.0f, 0.06f * size);
  const draw::Type edge{face, size, 1, outline};
  // The outline is the same text drawn shifted by m in each direction; the white text must follow
  // to cover the middle.
  for (const auto& [dx, dy] : draw::kOutlineDirections)
    surface.text_in(edge, text, draw::Align::Center, std::nullopt, x + dx * m, y + dy * m);
  surface.text_in(draw::Type{face, size, 1, kWhite}, text, draw::Align::Center, std::nullopt, x, y);
}

void draw(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, const Card& card,
          std::uint64_t now) {
  const Design* d = design(card.design);
  // The start is compared before subtracting, because the unsigned difference would wrap for a
  // card still to come.
  if (!d || now < card.start || now - card.start >= card.duration) return;
  if (width == 0 || height == 0 || pixels.size() != std::size_t{width} * height * 4) return;
  draw::Surface s(pixels, width, height, *themes::theme_by_id(themes::theme_list()[0].id));
  const float t = static_cast<float>(now - card.start);
  const Pose p = pose(card.entry, t, static_cast<float>(card.duration));
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float x = placed(card.x, 0.5f, 0, 1), y = placed(card.y, 0.5f, 0, 1);
  const float size = placed(card.size, 0.6f, 0.2f, 1);
  // Both shakes are scaled by the width, so a tall picture does not shake harder vertically.
  const float cx = (x + p.shake_x) * w, cy = y * h + p.shake_y * w;
  // A size of 1 at scale 1 gives a star as wide as the picture.
  const float r = size * w * 0.5f * p.scale;
  // Sparks go under the badge, and the flash further down goes over everything.
  if (card.entry == Entry::Smash) smash_ring(s, *d, card.start, t, cx, cy, r);
  if (r >= 2) badge(s, *d, cx, cy, r);
  if (p.flash > 0)
    s.paint(draw::rect(0, 0, w, h), Solid{Color::of(kWhite, draw::byte(std::min(p.flash, 1.0f)))}, false);
}

}  // namespace stage_overlay::power
