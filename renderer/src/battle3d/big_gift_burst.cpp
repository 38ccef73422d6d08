/*
 * Turns a time `t` in milliseconds into the sprites that show a big gift: 36 pieces fly in and
 * join, one whole face holds, then the pieces fly apart, while a label band glitches in, goes and
 * later fades back. The sprites follow from seed, time and diamonds alone with no state kept
 * between calls, so a frame can be drawn on its own and repeats exactly. The start time also gives
 * the seed, and `sprite_quad` places a sprite and picks its part of the sheet.
 */
#include "renderer/battle3d/big_gift_burst.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "stage_overlay/big_gift.hpp"

namespace renderer::battle3d {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The SplitMix64 finaliser: each step can be undone, so different inputs never give the same
// output.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Three numbers 0..1 for item `i` of a pattern seeded by `seed`.
std::array<double, 3> unit_draws(std::uint64_t seed, std::uint64_t i) {
  // `i + 1` keeps item 0 from hashing the bare seed. Each number then reads its own 16 bits of the
  // hash.
  const std::uint64_t h = mix(seed ^ (0x9E3779B97F4A7C15ull * (i + 1)));
  auto bits = [h](int shift) { return static_cast<double>((h >> shift) & 0xFFFF) / 65535.0; };
  return {bits(0), bits(16), bits(32)};
}

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double ease_out(double x) { return 1 - std::pow(1 - x, 3); }

void add_pieces(std::vector<BurstSprite>& sprites, std::uint64_t seed, double t, double out) {
  for (std::uint64_t i = 0; i < 36; ++i) {
    const auto [u1, u2, u3] = unit_draws(seed, i);
    // There are 28 steps to a turn, so pieces 28 to 35 go round again over the first directions.
    const double angle = kTwoPi * (static_cast<double>(i) + 0.8 * u1) / 28;
    const double k = 0.6 + 0.4 * u2;
    const double reach = 0.7 * k + 0.5;
    double e = 0;
    if (out > 0) {
      // Here `e` is how far the piece is home: 1 is in its place, 0 is at full reach and
      // invisible. Leaving, a piece with k = 1 gets to 0 just as `out` gets to 1; one with k = 0.6
      // still has 0.16 left.
      e = 1 - (0.4 * k + 0.6) * out;
    } else {
      // Starts fall between 600 and 1200 and the flight takes 500, so the last piece is home by
      // 1700, when the caller swaps in the single face.
      const double start = 600 + 1200 * (0.5 - 0.5 * u3);
      e = ease_out(clamp01((t - start) / 500));
    }
    if (!(e > 0)) continue;
    const float c = static_cast<float>(i % 6), r = static_cast<float>(i / 6);
    BurstSprite piece;
    piece.x0 = c / 6;
    piece.x1 = (c + 1) / 6;
    piece.y0 = r / 6;
    piece.y1 = (r + 1) / 6;
    piece.dx = static_cast<float>(std::cos(angle) * reach * (1 - e));
    piece.dy = static_cast<float>(std::sin(angle) * reach * (1 - e));
    piece.scale = static_cast<float>(0.3 + 0.7 * e);
    piece.yaw = static_cast<float>(2.6 * (1 - e) * (i % 2 == 1 ? -1 : 1));
    piece.tint = {1, 1, 1, static_cast<float>(std::min(e, 1.0))};
    sprites.push_back(piece);
  }
}

// Red and cyan split slices of the label band that settle in.
void add_glitch(std::vector<BurstSprite>& sprites, std::uint64_t seed, double t, float y0, float y1) {
  const double g = ease_out(clamp01(t / 350));
  // `g` brings the slices in over 350 ms and `q` tears them apart from 600 to 900. The weight `w`
  // is 0 at both ends, so nothing pops on or off.
  const double q = clamp01((t - 600) / 300);
  const double w = (1 - q) * g;
  if (!(w > 0)) return;
  const double sep = 0.006 + 0.02 * (1 - g) + 0.05 * q;
  const float d = (y1 - y0) / 8;
  // The seed changes every 50 ms, so the slices jump in steps rather than slide: t = 120 and t =
  // 149 both use step 2.
  const std::uint64_t glitch_seed = seed ^ (static_cast<std::uint64_t>(std::floor(t / 50)) * 0x2545F4914F6CDD1Dull);
  for (std::uint64_t j = 0; j < 8; ++j) {
    const auto [u1, u2, unused] = unit_draws(glitch_seed, j);
    const double s = (0.6 + 0.4 * u2) * std::sin(kTwoPi * (static_cast<double>(j) + 0.8 * u1) / 28);
    const double sign = j % 2 == 0 ? q : -q;
    // Even slices leave to one side and odd ones to the other, by the square of `q`, since `sign`
    // already holds one `q`.
    const double dx = 0.08 * s * (1 - g) + (0.6 + 0.4 * std::abs(s)) * sign * q;
    const auto dy = static_cast<float>(0.15 * s * q);
    BurstSprite slice;
    slice.y0 = y0 + static_cast<float>(j) * d;
    slice.y1 = y0 + static_cast<float>(j + 1) * d;
    slice.back = true;
    const auto half = static_cast<float>(w / 2);
    for (const auto& [offset, tint] : {std::pair{dx - sep, std::array<float, 4>{1, 0.15f, 0.25f, half}},
                                       std::pair{dx + sep, std::array<float, 4>{0.1f, 0.9f, 1, half}},
                                       std::pair{dx, std::array<float, 4>{1, 1, 1, static_cast<float>(w)}}}) {
      slice.dx = static_cast<float>(offset);
      slice.dy = dy;
      slice.tint = tint;
      sprites.push_back(slice);
    }
  }
}

}  // namespace

std::vector<BurstSprite> big_gift_burst(std::uint64_t seed, double t, double diamonds) {
  // Written as a negated range so that a NaN time also gives no sprites.
  if (!(t >= 0 && t < kBurstLengthMs)) return {};
  std::vector<BurstSprite> sprites;
  sprites.reserve(kBurstRoom);
  const double out = clamp01((t - 4200) / 800);
  if (t < 1700 || out > 0) {
    add_pieces(sprites, seed, t, out);
  } else {
    BurstSprite face;
    face.dy = static_cast<float>(0.012 * std::sin(1.7 * t / 1000));  // a slight bob
    sprites.push_back(face);
  }
  const double size = stage_overlay::big_gift::big_gift_size(diamonds);
  // The band is 0.16 high and its middle moves down with the gift's size: size 0.5 gives 720, so
  // 0.64 to 0.80. The cap keeps the lower edge at 0.9508 at most.
  const double middle = std::min(std::round(1000 * size) * 0.44 + 500, 870.8);
  const auto y0 = static_cast<float>((middle - 80) / 1000), y1 = static_cast<float>((middle + 80) / 1000);
  if (t < 900) {
    add_glitch(sprites, seed, t, y0, y1);
  } else if (t >= 1700) {
    const double alpha = (1 - out) * ease_out(clamp01((t - 1700) / 300));
    if (alpha > 0) {
      BurstSprite band;
      band.y0 = y0;
      band.y1 = y1;
      band.tint = {1, 1, 1, static_cast<float>(alpha)};
      band.back = true;
      sprites.push_back(band);
    }
  }
  return sprites;
}

const stage_overlay::model::Element* big_gift_element(const stage_overlay::model::BattleState& battle,
                                                      const stage_overlay::model::OverlayLayout& layout) {
  if (!battle.last_gift) return nullptr;
  const auto& gift = *battle.last_gift;
  if (!(gift.diamonds >= gift.big_from.value_or(500))) return nullptr;
  return first_visible(layout, stage_overlay::model::Kind::BigGift);
}

// Gifts that agree in all four parts share a key; without times, equal gifts are not told apart.
std::string big_gift_key(const stage_overlay::model::Gift& gift) {
  const std::string at = gift.at_ms ? fmt::format("{}", *gift.at_ms) : "no time";
  return fmt::format("{}\n{}\n{}\n{}", gift.user, gift.gift_name, gift.diamonds, at);
}

double burst_start_ms(const stage_overlay::model::Gift& gift, std::uint64_t now_ms, bool blocking) {
  if (gift.at_ms) return *gift.at_ms;
  const auto now = static_cast<double>(now_ms);
  // Starting 3000 ms back puts a blocking caller's first frame between 1700 and 4200, where the
  // whole face and the full label show.
  return blocking ? now - 3000 : now;
}

std::uint64_t burst_seed(double start_ms) { return std::bit_cast<std::uint64_t>(start_ms); }

BurstSquare::BurstSquare(const stage_overlay::model::Canvas& canvas) {
  // The square's side is the canvas's shorter side: 1920 x 1080 gives sx = 0.5625 and sy = 1. The
  // floor of 1 avoids dividing by zero.
  const auto m = static_cast<float>(std::max(std::min(canvas.w, canvas.h), 1u));
  sx = m / static_cast<float>(std::max(canvas.w, 1u));
  sy = m / static_cast<float>(std::max(canvas.h, 1u));
}

SpriteQuad sprite_quad(const BurstSprite& sprite, const BurstSquare& square) {
  const float w = sprite.x1 - sprite.x0, h = sprite.y1 - sprite.y0;
  // The sheet holds the face in its upper half and the label side in its lower half, hence the
  // halved y and the 0.5 shift.
  const float b = sprite.back ? 0.5f : 0.0f;
  return {square.u(sprite.x0 + sprite.dx + w / 2),
          square.v(sprite.y0 + sprite.dy + h / 2),
          sprite.scale * w * square.sx,
          sprite.scale * h * square.sy,
          sprite.yaw,
          {sprite.x0, sprite.x1, sprite.y0 / 2 + b, sprite.y1 / 2 + b}};
}

}  // namespace renderer::battle3d
