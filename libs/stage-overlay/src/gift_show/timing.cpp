// How each show moves a card over its lifetime, and where it puts it.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "stage_overlay/gift_show_parts.hpp"

namespace stage_overlay::elements::gift_show {
namespace {

// time is a share of the lifetime, from 0 to 1. Frames must be listed with strictly rising times,
// because key_framed divides by the distance between neighbours.
struct KeyFrame {
  double time;
  float scale, opacity;
};

// The battles show's key frames: one entrance bounce on a landscape surface,
// three pulses on a portrait one. The first scale is divided by the tier scale.
std::array<KeyFrame, 5> landscape_frames(float ts) {
  // draw() multiplies by the tier scale again, so dividing here starts all tiers at the same 0.3
  // before fitting.
  return {{{0, 0.3f / ts, 0}, {0.08, 1.3f, 1}, {0.15, 1.0f, 1}, {0.85, 1.0f, 1}, {1, 0.9f, 0}}};
}
std::array<KeyFrame, 10> portrait_frames(float ts) {
  return {{{0, 0.3f / ts, 0},
           {0.05, 1.0f, 1},
           {0.10, 1.3f, 1},
           {0.15, 1.0f, 1},
           {0.20, 1.3f, 1},
           {0.25, 1.0f, 1},
           {0.30, 1.3f, 1},
           {0.35, 1.0f, 1},
           {0.80, 1.0f, 1},
           {1, 0.8f / ts, 0}}};
}

// Finds the first frame at or after q and blends from the one before it; the easing runs anew in
// each segment. On landscape with tier scale 1, q = 0.04 is halfway to 0.08: the ease gives 0.75,
// so opacity is 0.75 and scale 0.3 + 0.75 = 1.05. Past the last frame, that frame holds.
template <typename Ease>
Look key_framed(std::span<const KeyFrame> frames, double q, Ease ease) {
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const KeyFrame &from = frames[i - 1], &to = frames[i];
    if (q > to.time) continue;
    const double f = std::clamp((q - from.time) / (to.time - from.time), 0.0, 1.0);
    const auto e = static_cast<float>(ease(f));
    return {from.opacity + (to.opacity - from.opacity) * e, from.scale + (to.scale - from.scale) * e};
  }
  return {frames.back().opacity, frames.back().scale};
}

// Fades in over 150 ms and out over the last 500 ms.
float fade(double age, double lifetime) {
  // The lower of two ramps wins: with a lifetime of 3000, opacity is 0.5 at 75 ms and again at
  // 2750.
  return static_cast<float>(std::clamp(std::min(age / 150, (lifetime - age) / 500), 0.0, 1.0));
}

}  // namespace

// The step response of a damped spring: it overshoots to about 1.23 near 262 ms and settles at 1.
// The curve itself starts at 0, so the floor of 0.3 keeps a new card from having no size.
float spring(double t_ms) {
  if (t_ms <= 0) return 0.3f;
  const double tau = t_ms / 1000;
  const double step =
      1 - std::exp(-5.541769 * tau) * (std::cos(11.974498 * tau) + 0.462798 * std::sin(11.974498 * tau));
  return static_cast<float>(std::max(0.3, step));
}

// Gives opacity and scale alone; the position comes from centre(). Drop leaves the scale at its
// default, and None leaves both.
Look look(Show show, double age, double lifetime, float tier_scale, bool landscape) {
  Look l;
  switch (show) {
    case Show::Battles: {
      const double q = age / lifetime;
      if (landscape) {
        const auto frames = landscape_frames(tier_scale);
        l = key_framed(frames, q, [](double f) { return 1 - (1 - f) * (1 - f); });
      } else {
        const auto frames = portrait_frames(tier_scale);
        l = key_framed(frames, q, [](double f) { return f * f * (3 - 2 * f); });
      }
      break;
    }
    case Show::Fireworks: {
      const double rocket = std::min(0.22 * lifetime, 700.0);
      // Negative while the rocket climbs, which clamps the opacity to 0; the card's spring starts
      // at the burst rather than at the gift's arrival.
      const double d = age - rocket;
      l.opacity = static_cast<float>(std::clamp(std::min(d / 150, (lifetime - rocket - d) / 500), 0.0, 1.0));
      l.scale = (0.9f + 0.1f * l.opacity) * spring(d);
      break;
    }
    case Show::Center:
      l.opacity = fade(age, lifetime);
      l.scale = (0.9f + 0.1f * l.opacity) * spring(age);
      break;
    case Show::Drop: l.opacity = fade(age, lifetime); break;
    case Show::None: break;
  }
  // draw() relies on this limit when it reckons how large a card may get.
  l.scale = std::min(l.scale, 1.3f);
  return l;
}

// Five gifts on a landscape surface give 4 columns and 2 rows. With none, the lower limits of 1
// avoid dividing by zero.
Grid grid(std::size_t count, std::uint32_t width, std::uint32_t height) {
  Grid g;
  g.columns = std::max<std::size_t>(std::min<std::size_t>(count, width > height ? 4 : 2), 1);
  g.rows = std::max<std::size_t>((count + g.columns - 1) / g.columns, 1);
  g.cell_w = static_cast<float>(width) / static_cast<float>(g.columns);
  // The rows share 0.9 of the height, and centre() shifts them down by 0.05, leaving equal margins
  // above and below.
  g.cell_h = 0.9f * static_cast<float>(height) / static_cast<float>(g.rows);
  return g;
}

// Returns the card's centre before clamping. The random numbers come from the gift, so the spot
// doesn't change between frames.
draw::Point centre(const Placement& p, const model::Gift& gift, const Grid& grid, std::uint32_t width,
                   std::uint32_t height) {
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const auto [r1, r2] = randoms(gift);
  switch (p.show) {
    case Show::Battles: {
      if (width > height) return {W / 2, H / 2};
      const float ts = p.tier_scale;
      // k and b are margins in percent that grow with the tier. At tier scale 1, k is 14, so x
      // runs from 29 to 71 percent of the width.
      const float k = (ts - 0.5f) * 8 + 10;
      const float x = (k + 15 + (70 - 2 * k) * r1) / 100 * W;
      const float b = (ts - 0.5f) * 5 + 5;
      // v is a height in percent counted from the bottom. At tier scale 1, b is 7.5 and a gift
      // under 500 diamonds lands between 12.5 and 50; from 500 on, gifts take the range above 50.
      const float v = gift.diamonds < 500 ? (b + 5) + (50 - (b + 5)) * r2 : 50 + (std::max(75 - b, 55.0f) - 50) * r2;
      // v marks the lower edge of the card at rest. Dividing by the scale takes the bounce out of
      // the height, so the card grows around a nearly fixed centre.
      return {x, (1 - v / 100) * H - p.card_h / (2 * p.scale)};
    }
    case Show::Center:
      return {(static_cast<float>(p.index % grid.columns) + 0.5f) * grid.cell_w,
              (static_cast<float>(p.index / grid.columns) + 0.5f) * grid.cell_h + 0.05f * H};
    case Show::Fireworks: return {(0.2f + 0.6f * r1) * W, (0.3f + 0.2f * r2) * H};
    case Show::Drop: {
      const double h = p.card_h;
      const double landing = (0.55 + 0.35 * r2) * H;
      // landing is where the card's lower edge comes to rest, so the way to fall is shorter by the
      // card's height, and zero if the card is taller than that.
      const double fall = std::max(landing - h, 0.0);
      const double f = std::min(p.age_ms / 650, 1.0);
      const double u = std::max(p.age_ms - 650, 0.0);
      // Three hops of 260 ms, each lower than the last; with a fall of 400 the first rises about
      // 40. The sine is back at zero at 780 ms, so stopping there causes no jump.
      const double bounce =
          u < 780 ? std::abs(std::sin(std::numbers::pi * u / 260)) * std::exp(-u / 220) * fall * 0.18 : 0;
      return {(0.15f + 0.7f * r1) * W, static_cast<float>(h / 2 + fall * f * f - bounce)};
    }
    case Show::None: break;
  }
  return {W / 2, H / 2};
}

// The outer max acts last, so a card larger than the surface is pinned to the top or left edge:
// size 120 in room 100 gives -20, then 0.
draw::Point clamped_corner(draw::Point centre, float w, float h, std::uint32_t width, std::uint32_t height) {
  const auto keep = [](float at, float size, float room) { return std::max(0.0f, std::min(at - size / 2, room - size)); };
  return {keep(centre.x, w, static_cast<float>(width)), keep(centre.y, h, static_cast<float>(height))};
}

}  // namespace stage_overlay::elements::gift_show
