#include "player/frame/green_key.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using player::frame::GreenKey;
using player::frame::key_pixel;
using player::look::Green;

TEST(GreenKey, DefaultKeyTable) {
  struct Case {
    std::uint8_t r, g, b;
    std::uint8_t green, alpha;
  };
  for (const Case& c : {
           Case{0, 217, 51, 51, 0},        // the key colour itself drops out, its spill goes
           Case{100, 103, 100, 103, 255},  // green leads by 3: untouched
           Case{0, 0, 0, 0, 255},
           Case{255, 255, 255, 255, 255},
           Case{200, 40, 40, 40, 255},  // red is never keyed
       }) {
    const auto k = key_pixel(c.r, c.g, c.b);
    EXPECT_EQ(k.green, c.green) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(k.alpha, c.alpha) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(GreenKey, PixelsLeftOnTheFastPathAreThoseTheFullKeyLeavesAlone) {
  // Pixels whose green leads by no more than the byte threshold never reach the
  // floating-point path: under every setting the full key must keep them as they are.
  Green strong, weak, soft, coloured;
  strong.strength = 100;
  weak.strength = -100;
  soft.softness = 100;
  coloured.color = player::look::Rgb{40, 200, 60};
  for (const Green& green : {Green{}, strong, weak, soft, coloured}) {
    const GreenKey key(green);
    for (int r = 0; r < 256; r += 3)
      for (int b = 0; b < 256; b += 3)
        for (int g = 0; g <= std::min(255, std::max(r, b) + key.byte_threshold()); g += 1) {
          const auto full =
              key.key_slow(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
          ASSERT_EQ(full.green, g) << r << "," << g << "," << b;
          ASSERT_EQ(full.alpha, 255) << r << "," << g << "," << b;
        }
  }
  // Just past the threshold the gate still keeps a small lead opaque.
  EXPECT_EQ(key_pixel(100, 104, 100).alpha, 255);
}

TEST(GreenKey, CameraKeyWithDefaultSettingsEqualsTheDefaultKey) {
  Green g;
  g.on = true;
  g.strength = 0;
  g.softness = 0;
  g.glow = 100;
  const GreenKey camera(g);
  for (int r = 0; r < 256; r += 5)
    for (int gr = 0; gr < 256; gr += 3)
      for (int b = 0; b < 256; b += 5) {
        const auto a = camera.apply(r, gr, b), d = key_pixel(r, gr, b);
        ASSERT_EQ(a.green, d.green);
        ASSERT_EQ(a.alpha, d.alpha);
      }
}

TEST(GreenKey, GlowZeroKeepsTheSpillAndNegativeStrengthNarrowsTheKey) {
  Green no_glow;
  no_glow.glow = 0;
  EXPECT_EQ(GreenKey(no_glow).apply(0, 217, 51).green, 217);
  EXPECT_EQ(GreenKey(no_glow).apply(0, 217, 51).alpha, 0);

  // A green some way from the key colour: gone by default, partly kept at strength -100.
  const std::uint8_t r = 60, g = 200, b = 90;
  Green weak;
  weak.strength = -100;
  EXPECT_EQ(key_pixel(r, g, b).alpha, 0);
  EXPECT_GT(GreenKey(weak).apply(r, g, b).alpha, 64);
  EXPECT_LT(GreenKey(weak).apply(r, g, b).alpha, 192);
}

TEST(GreenKey, ToByteRoundsHalvesAwayFromZeroAndClamps) {
  EXPECT_EQ(player::frame::to_byte(0.5f), 128);  // 127.5
  EXPECT_EQ(player::frame::to_byte(-0.2f), 0);
  EXPECT_EQ(player::frame::to_byte(1.7f), 255);
  EXPECT_EQ(player::frame::to_byte(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace

namespace {

// The whole-row key must give every pixel what the one-pixel key gives it,
// on the vector lanes and on the row's tail, with a cold and a warm memo.
TEST(KeyMemo, RowKeyMatchesTheOnePixelKey) {
  std::vector<std::uint32_t> colours;
  std::uint32_t seed = 7;
  for (int i = 0; i < 61; ++i) {  // 61: seven whole blocks of eight and a tail of five
    seed = seed * 1664525u + 1013904223u;
    // Half of them near the key colour so that both paths run.
    colours.push_back(i % 2 ? (seed & 0x3F1F3F) | 0x00C000 : seed >> 8);
  }
  player::frame::KeyMemo row_memo{GreenKey(Green{})};
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::uint32_t> pixels = colours;
    std::vector<std::uint8_t> alpha(pixels.size());
    row_memo.apply(pixels.data(), alpha.data(), pixels.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const std::uint32_t c = colours[i];
      const auto want = key_pixel(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                  static_cast<std::uint8_t>(c));
      ASSERT_EQ(pixels[i], (c & 0x00FF00FFu) | std::uint32_t{want.green} << 8 | 0xFF000000u) << i;
      ASSERT_EQ(alpha[i], want.alpha) << i;
    }
  }
}

}  // namespace
