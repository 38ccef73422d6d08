// The fireworks show's rocket, rising to the burst point with a fading
// trail, and its two bursts of falling sparks.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "stage_overlay/gift_show_parts.hpp"

namespace stage_overlay::elements::gift_show {
namespace {

constexpr int kTrail = 6;
constexpr int kSparks = 28;
constexpr double kBurstMs = 1100;
constexpr double kSecondBurstDelayMs = 250;

struct Burst {
  double progress;  // 0..1
  themes::Rgb colour;
  float reach;  // of the shorter side
  bool second;
};

void sparks(draw::Surface& surface, const model::Gift& gift, const Burst& b, draw::Point at, float m) {
  const auto u = static_cast<float>(b.progress);
  // Cubic ease-out: halfway through the burst the sparks have already covered 0.875 of their
  // distance.
  const float out = 1 - std::pow(1 - u, 3.0f);
  draw::Path discs;
  for (int i = 0; i < kSparks; ++i) {
    // The numbers depend on the gift and the index alone, so a spark keeps its direction, reach
    // and size from frame to frame.
    const auto [h0, h1, h2] = particle(gift, i, b.second);
    // Each spark owns one of 28 equal slices and is shifted by at most 0.8 of it, which keeps the
    // ring irregular without letting sparks swap places.
    const float angle = 2 * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.8f * h0) / kSparks;
    const float distance = out * b.reach * m * (0.6f + 0.4f * h1);
    // The term in u squared pulls all sparks down alike, by 0.12 of the shorter side at the end.
    const auto disc = draw::circle(at.x + std::cos(angle) * distance,
                                   at.y + std::sin(angle) * distance + 0.12f * m * u * u, (0.5f + 0.5f * h2) * 0.007f * m);
    if (disc) discs.append(*disc);
  }
  surface.paint(discs, draw::Solid{draw::Color::of(b.colour, draw::byte(1 - u))});
}

}  // namespace

void fireworks(draw::Surface& surface, const model::Gift& gift, double age, draw::Point burst, themes::Rgb colour,
               std::uint32_t width, std::uint32_t height) {
  const float m = static_cast<float>(std::min(width, height));
  // Must agree with the rocket time in look(), which is 0.22 of the lifetime, at most 700: 3000 ms
  // gives 660, and the 4000 ms that start at 500 diamonds give 700. The card then starts to appear
  // just as the rocket bursts.
  const double rise = gift.diamonds >= 500 ? 700 : 660;
  if (age < rise) {
    const float start = 0.97f * static_cast<float>(height);
    const auto head = [&](double at) {
      // The rocket slows as it climbs: at half the rise time f is 0.5 and it has covered 0.75 of
      // the way. The clamp keeps trail points from before the launch at the starting height.
      const double f = 1 - std::clamp(at / rise, 0.0, 1.0);
      return draw::Point{burst.x, start + (burst.y - start) * static_cast<float>(1 - f * f)};
    };
    const float glow = 0.02f * m;
    for (int k = 0; k < kTrail; ++k) {
      const float share = static_cast<float>(kTrail - k) / kTrail;
      // Each glow shows where the head was 30 ms before the previous one, smaller and fainter down
      // to a sixth.
      const draw::Point p = head(age - 30.0 * k);
      surface.glow(colour, p.x, p.y, glow * share, share);
    }
    const draw::Point p = head(age);
    surface.paint(draw::circle(p.x, p.y, 0.005f * m), draw::Solid{draw::Color::of(kWhite)});
    return;
  }
  const double t = age - rise;
  // Both bursts last 1100 ms, so they overlap from 250 to 1100 ms after the rise and the last
  // spark is gone at 1350.
  const double first = t / kBurstMs, second = (t - kSecondBurstDelayMs) / kBurstMs;
  if (first >= 0 && first < 1) sparks(surface, gift, {first, themes::toward(colour, kWhite, 0.35), 0.3f, false}, burst, m);
  if (second >= 0 && second < 1) sparks(surface, gift, {second, surface.theme().count, 0.22f, true}, burst, m);
}

}  // namespace stage_overlay::elements::gift_show
