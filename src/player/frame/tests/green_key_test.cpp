#include "player/frame/green_key.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/frame/testing/test_frames.hpp"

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

using player::frame::KeyMemo;
using player::frame::RowBuild;
using player::frame::testing::build_name;
using player::frame::testing::row_builds;

struct KeyedRowBytes {
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> alpha;
  bool operator==(const KeyedRowBytes&) const = default;
};

// What the row key must give: the one-pixel key's green and alpha for each colour.
KeyedRowBytes keyed_one_by_one(const GreenKey& key, const std::vector<std::uint32_t>& colours) {
  KeyedRowBytes want{colours, std::vector<std::uint8_t>(colours.size())};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t c = colours[i];
    const auto k =
        key.apply(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c));
    want.pixels[i] = (c & 0x00FF00FFu) | std::uint32_t{k.green} << 8 | 0xFF000000u;
    want.alpha[i] = k.alpha;
  }
  return want;
}

void expect_row_keyed_alike(KeyMemo& memo, const std::vector<std::uint32_t>& colours, const KeyedRowBytes& want,
                            RowBuild build, const std::string& what) {
  KeyedRowBytes got{colours, std::vector<std::uint8_t>(colours.size())};
  memo.apply(got.pixels.data(), got.alpha.data(), colours.size(), build);
  if (got == want) return;
  std::size_t i = 0;
  while (got.pixels[i] == want.pixels[i] && got.alpha[i] == want.alpha[i]) ++i;
  ADD_FAILURE() << what << ", " << build_name(build) << ", pixel " << i << " (colour " << std::hex << colours[i]
                << "): " << got.pixels[i] << " alpha " << std::dec << int{got.alpha[i]} << ", want " << std::hex
                << want.pixels[i] << " alpha " << std::dec << int{want.alpha[i]};
}

std::uint32_t rgb(int r, int g, int b) {
  auto byte = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Rows of 61 pixels (seven blocks of eight and a tail of five), each keyed
// by every form of the row key, with a cold memo, a warm one and one filled
// by the other form.
TEST(KeyMemo, RowKeyMatchesTheOnePixelKey) {
  const GreenKey key{Green{}};
  const int lead = key.byte_threshold();
  auto row = [](auto colour_at) {
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < 61; ++i) colours.push_back(colour_at(i));
    return colours;
  };
  std::uint32_t seed = 7;
  auto noise = [&seed](int spread) {  // -spread..spread
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>(seed >> 8) % (2 * spread + 1) - spread;
  };
  struct Case {
    const char* name;
    std::vector<std::uint32_t> colours;
  };
  const std::vector<Case> cases{
      {"steady green wall", row([](int) { return rgb(0, 217, 51); })},
      {"noisy wall", row([&](int) { return rgb(noise(6), 217 + noise(6), 51 + noise(6)); })},
      {"an edge crossing the row",  // wall, a soft edge into a person, the person
       row([](int i) { return i < 27 ? rgb(0, 217, 51) : i < 35 ? rgb(24 * (i - 26), 217 - 12 * (i - 26), 51 + 15 * (i - 26)) : rgb(180, 110, 90); })},
      {"green leading by the threshold: left alone", row([&](int i) { return rgb(100 + i, 100 + i + lead, 90 + i); })},
      {"green leading by one more: keyed", row([&](int i) { return rgb(100 + i, 101 + i + lead, 90 + i); })},
      {"the two alike, one after the other",
       row([&](int i) { return rgb(120, 120 + lead + i % 2, 60); })},
      {"colours at the key's soft edges",  // from the key colour to a dim green: every smoothstep between its edges
       row([](int i) { return rgb(i, 217 - 3 * i, 51 - i / 2); })},
      {"a clip's flat colours", row([](int i) { return i % 3 == 0 ? rgb(0, 217, 0) : rgb(0, 40, 0); })},
      // Blocks of colours seen in the block before, one new colour among them, and one seen two blocks before.
      {"a few colours coming back",
       row([](int i) { return i == 37 ? rgb(10, 200, 30) : i >= 48 && i % 4 == 0 ? rgb(0, 217, 51) : i < 16 || i % 5 ? rgb(0, 180, 20) : rgb(30, 230, 0); })},
      {"a flat wall after a person", row([](int i) { return i < 20 ? rgb(180, 110, 90) : rgb(0, 217, 51); })},
      // A dim green rising through the least lead and chroma a colour keyed wholly out can have.
      {"a dim wall across the deep key's bounds", row([](int i) { return rgb(i % 7, 4 + i, i % 5 + 2); })},
      {"the key's far side", row([](int i) { return rgb(200 + i, 40, 40 + i); })},
      {"mixed", row([&](int i) { return i % 2 ? (seed = seed * 1664525u + 1013904223u, (seed & 0x3F1F3F) | 0x00C000) : rgb(noise(99) + 128, noise(99) + 128, noise(99) + 128); })},
  };
  for (const Case& c : cases) {
    const KeyedRowBytes want = keyed_one_by_one(key, c.colours);
    for (const RowBuild build : row_builds()) {
      KeyMemo memo(key);
      expect_row_keyed_alike(memo, c.colours, want, build, std::string(c.name) + " (cold)");
      expect_row_keyed_alike(memo, c.colours, want, build, std::string(c.name) + " (warm)");
      for (const RowBuild other : row_builds())
        expect_row_keyed_alike(memo, c.colours, want, other, std::string(c.name) + " (filled by the other form)");
    }
  }
}

// The vector form repeats the float steps of the one-pixel key: over the
// whole colour cube (every seventeenth red), under every kind of setting, it must
// give the same bytes.
TEST(KeyMemo, EveryFormKeysTheColourCubeAsTheOnePixelKey) {
  Green strong, weak, hard, soft, coloured, dim_glow;
  strong.strength = 100;
  weak.strength = -100;
  hard.softness = -100;
  soft.softness = 100;
  coloured.color = player::look::Rgb{40, 200, 60};
  dim_glow.glow = 37;
  for (const Green& green : {Green{}, strong, weak, hard, soft, coloured, dim_glow}) {
    const GreenKey key(green);
    std::vector<KeyMemo> memos;
    for (std::size_t b = 0; b < row_builds().size(); ++b) memos.emplace_back(key);
    std::vector<std::uint32_t> plane(256 * 256);  // every green and blue under one red
    for (int r = 0; r < 256; r += 17) {
      for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(i);
      const KeyedRowBytes want = keyed_one_by_one(key, plane);
      for (std::size_t b = 0; b < memos.size(); ++b)
        expect_row_keyed_alike(memos[b], plane, want, row_builds()[b], "red " + std::to_string(r));
    }
  }
}

}  // namespace
