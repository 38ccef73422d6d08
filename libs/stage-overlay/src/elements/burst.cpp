// The big gift's pieces drawn afresh every frame: the light sweep, the burst
// and the floor shadow.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "stage_overlay/elements/banded.hpp"
#include "stage_overlay/elements/built.hpp"

namespace stage_overlay::elements {
namespace {

constexpr int kSparks = 28;

// Clamping comes first because a value outside 0 to 1 would not fit the byte. 0.35 becomes 89.
std::uint8_t byte_of(float opacity) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255));
}

// Draws directly when the work is small, else in bands over the target.
void fill(draw::Surface& target, double covered, const BandPainter& painter) {
  if (covered < static_cast<double>(kBandedPixels))
    painter(target);
  else
    banded(target, target.theme(), painter);
}

// Mixes the bits so that neighbouring inputs give unrelated results. It is a pure function, so the
// sparks need no state between frames.
std::uint64_t splitmix(std::uint64_t z) {
  z ^= z >> 30;
  z *= 0xbf58476d1ce4e5b9ULL;
  z ^= z >> 27;
  z *= 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return z;
}

}  // namespace

// Shines a slanted band of light through the mask, so it shows just where the picture is opaque.
// Needs mask_built to have run; without a mask it does nothing.
void sweep(draw::Surface& target, float cx, float cy, float size, float progress, float opacity) {
  if (!MASK) return;
  const float a = static_cast<float>(MASK->picture.width());
  // In mask pixels, with the lower edge 0.4 a further left than the upper. At progress 0 the
  // band's rightmost point is at -0.38 a, and at progress 1 its leftmost is at 1.2 a, so it starts
  // and ends outside the picture.
  const float b = -0.6f * a + 2.2f * a * progress;
  // Band and pattern share this placement, which keeps the light lined up with the picture while
  // it scales.
  const draw::Affine place = draw::Affine::translate(-a / 2, -a / 2)
                                 .then(draw::Affine::scale(size / a, size / a))
                                 .then(draw::Affine::translate(cx, cy));
  const std::array<draw::Point, 4> band{place.apply({b, 0}), place.apply({b + 0.22f * a, 0}),
                                        place.apply({b + 0.22f * a - 0.4f * a, a}), place.apply({b - 0.4f * a, a})};
  const draw::MaybePath path = draw::polygon(band);
  const draw::ImagePattern light{MASK->picture, place, draw::Filter::Bilinear};
  // NaN is tested first because clamp would pass it through. The light peaks at half strength.
  const float faded = (std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f)) * 0.5f;
  fill(target, static_cast<double>(size) * size, [&](draw::Surface& s) { s.paint_faded(path, light, faded); });
}

// Works out each spark from the seed and progress alone. They start 0.2 of the size from the
// centre, slow down as they fly out to between 0.68 and 1.0 of it, sink with the square of
// progress and shrink to a radius of 0.5.
std::vector<Spark> sparks(std::uint64_t seed, float progress, float cx, float cy, float size) {
  const float rem = 1 - progress, e = 1 - rem * rem;
  std::vector<Spark> out;
  out.reserve(kSparks);
  for (int i = 0; i < kSparks; ++i) {
    // Counting from 1 keeps the first spark's input from being zero when the seed is zero, which
    // the mixer would turn into zero again. Three separate 16-bit fields then give angle, distance
    // and radius.
    const std::uint64_t z = splitmix((static_cast<std::uint64_t>(i) + 1) * 0x9e3779b97f4a7c15ULL ^ seed);
    const float a = static_cast<float>(z & 0xffff) / 65535;
    const float b = static_cast<float>((z >> 16) & 0xffff) / 65535;
    const float c = static_cast<float>((z >> 32) & 0xffff) / 65535;
    // Each spark stays in its own 28th of the circle, moved by at most 0.8 of that slice, so the
    // burst has no large gaps.
    const float angle = (a * 0.8f + static_cast<float>(i)) / kSparks * 2 * std::numbers::pi_v<float>;
    const float distance = ((b * 0.4f + 0.6f) * 0.8f * e + 0.2f) * size;
    out.push_back({cx + std::cos(angle) * distance, cy + std::sin(angle) * distance + 0.2f * size * progress * progress,
                   (c * 0.5f + 0.5f) * 0.016f * size * rem + 0.5f});
  }
  return out;
}

void burst(draw::Surface& target, themes::Rgb colour, const big_gift::Moment& moment, std::uint64_t seed, float cx,
           float cy, float size) {
  const float f = moment.grow, rem = 1 - f, e = 1 - rem * rem;
  const themes::Rgb light = themes::toward(colour, {255, 255, 255}, 0.55);
  // As `grow` goes from 0 to 1 the ring widens from 0.3 to 0.9 of the size, while its line thins
  // to 1 pixel and fades out.
  const float radius = (0.6f * e + 0.3f) * size;
  const float width = 0.03f * size * rem + 1;
  const draw::Solid ring{draw::Color::of(light, byte_of(rem * 0.7f * moment.opacity))};
  const draw::MaybePath outline = draw::circle(cx, cy, radius);
  // Circumference times line width estimates the pixels touched: size 1000 at the start gives 31 x
  // 300 x 6.3, about 58,600.
  fill(target, static_cast<double>(width) * radius * 6.3, [&](draw::Surface& s) { s.stroke(outline, ring, width); });
  const draw::Solid spark{draw::Color::of(light, byte_of(rem * moment.opacity))};
  for (const Spark& s : sparks(seed, f, cx, cy, size)) target.paint(draw::circle(s.x, s.y, s.r), spark);
}

// Flattens a circle to 22% of its height about its own centre: radius 200 gives an ellipse 200 by
// 44. The gradient gets the same transform as the outline, so the shade reaches zero right at the
// edge.
void floor_shadow(draw::Surface& target, float cx, float cy, float radius, float opacity) {
  const draw::Affine squash = draw::Affine::translate(-cx, -cy)
                                  .then(draw::Affine::scale(1, 0.22))
                                  .then(draw::Affine::translate(cx, cy));
  const auto shade = draw::radial({cx, cy}, radius,
                                  {{0, draw::Color::of({0, 0, 0}, byte_of(opacity))}, {1, draw::Color::of({0, 0, 0}, 0)}},
                                  squash);
  draw::MaybePath disc = draw::circle(cx, cy, radius);
  if (!shade || !disc) return;
  for (draw::Point& p : disc->points) p = squash.apply(p);
  target.paint(disc, *shade);
}

}  // namespace stage_overlay::elements
