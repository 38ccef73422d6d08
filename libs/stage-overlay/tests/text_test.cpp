// Measuring, cutting and blending text, and the per-thread glyph cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "draw_fixture.hpp"
#include "stage_overlay/draw/glyph_blend.hpp"
#include "stage_overlay/draw/surface.hpp"

namespace stage_overlay::draw {
namespace {

using testing::Canvas;
using testing::theme_named;

const Face& inter() { return faces::FACES[0]; }

// The offsets put the glyph on columns 2 and 3 of rows 0 and 1. Coverage scales the alpha byte to
// D, and each channel becomes (colour · D + old · (255 - D)) / 255, rounded. For red at (2, 0)
// that is (200 · 128 + 10 · 127) / 255 = 105.4, so 105. Alpha blends the same way with 255 as its
// colour: 128 + 40 · 127 / 255 = 147.9, so 148.
TEST(GlyphBlend, IntegerSourceOverByteForByte) {
  // A 2 × 2 glyph one pixel right of and one above its pen at (1, 1).
  const Glyph g{{255, 128, 0, 64}, 1, -1, 2, 2};
  std::vector<std::uint8_t> bytes(4 * 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 4) std::copy_n(std::array<std::uint8_t, 4>{10, 20, 30, 40}.data(), 4, &bytes[i]);
  const std::vector<std::uint8_t> before = bytes;
  stamp_glyph({bytes, 4, 0, 3}, g, 1, 1, {0, 4}, {{200, 100, 50}, 0.5f, Blend::Integer});
  auto at = [&](int x, int y) { return std::vector<std::uint8_t>(&bytes[(y * 4 + x) * 4], &bytes[(y * 4 + x) * 4 + 4]); };
  // alpha byte 128; D = 128, 64 and 32 for coverage 255, 128 and 64.
  EXPECT_EQ(at(2, 0), (std::vector<std::uint8_t>{105, 60, 40, 148}));
  EXPECT_EQ(at(3, 0), (std::vector<std::uint8_t>{58, 40, 35, 94}));
  EXPECT_EQ(at(2, 1), (std::vector<std::uint8_t>{10, 20, 30, 40})) << "no coverage";
  EXPECT_EQ(at(3, 1), (std::vector<std::uint8_t>{34, 30, 33, 67}));
  for (int x : {0, 1}) EXPECT_EQ(at(x, 0), (std::vector<std::uint8_t>{10, 20, 30, 40}));

  // The column span stops writes at its edges; rows outside the band are skipped.
  std::vector<std::uint8_t> clipped = before;
  // The span's end is exclusive, so {3, 4} admits column 3 alone.
  stamp_glyph({clipped, 4, 0, 3}, g, 1, 1, {3, 4}, {{200, 100, 50}, 0.5f, Blend::Integer});
  EXPECT_EQ(std::vector<std::uint8_t>(&clipped[8], &clipped[12]), (std::vector<std::uint8_t>{10, 20, 30, 40}));
  EXPECT_EQ(std::vector<std::uint8_t>(&clipped[12], &clipped[16]), (std::vector<std::uint8_t>{58, 40, 35, 94}));
  // This buffer holds a single row that stands for row 1 of the picture. The glyph's upper row
  // falls above it, and its lower row lands at the start of the buffer.
  std::vector<std::uint8_t> band(4 * 1 * 4, 0);
  stamp_glyph({band, 4, 1, 1}, g, 1, 1, {0, 4}, {{200, 100, 50}, 1, Blend::Integer});  // only row 1
  EXPECT_EQ(band[2 * 4 + 3], 0) << "the zero-coverage cell";
  EXPECT_GT(band[3 * 4 + 3], 0);
}

// Normal blending leaves a pixel alone at zero coverage. Additive blending never darkens: channels
// add up and stop at 255, and alpha rises to the largest channel if that exceeds it.
TEST(GlyphBlend, NormalAndAdditiveInFloatingPoint) {
  struct Case {
    Blend blend;
    std::uint8_t v;
    float alpha;
    std::array<std::uint8_t, 4> want;
  };
  // Over (40, 80, 120, 160) with colour (255, 0, 100).
  const Case cases[] = {
      // Y = 0.5: round(40·0.5 + 127.5) = 148 (half away from zero), 40, round(60 + 50) = 110, round(80 + 127.5) = 208.
      {Blend::Normal, 255, 0.5f, {148, 40, 110, 208}},
      {Blend::Normal, 0, 1, {40, 80, 120, 160}},
      // o = 0.5: min(40 + 127.5, 255) → 168, 80, 170; alpha the largest of 160 and the channels.
      {Blend::Additive, 255, 0.5f, {168, 80, 170, 170}},
      {Blend::Additive, 255, 1, {255, 80, 220, 255}},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 4> px{40, 80, 120, 160};
    blend_pixel(px.data(), c.v, {{255, 0, 100}, c.alpha, c.blend});
    EXPECT_EQ(px, c.want) << static_cast<int>(c.blend) << " " << int(c.v) << " " << c.alpha;
  }
}

// Stamping a row takes its blend once and rounds without the maths library:
// every coverage byte over every old byte must come out as the per-pixel
// reference blend gives it.
TEST(GlyphBlend, StampedRowsMatchThePixelReference) {
  // Covers all three blends, with full, middling and nearly vanishing alphas, where rounding is
  // most likely to differ.
  const Ink inks[] = {
      {{200, 100, 50}, 0.5f, Blend::Integer},   {{255, 255, 255}, 1, Blend::Integer},
      {{0, 0, 0}, 0.45f, Blend::Normal},        {{255, 43, 214}, 1, Blend::Normal},
      {{13, 200, 77}, 0.333f, Blend::Normal},   {{255, 255, 255}, 0.0001f, Blend::Normal},
      {{255, 43, 214}, 0.62f, Blend::Additive}, {{0, 240, 255}, 1, Blend::Additive},
      {{90, 91, 92}, 0.07f, Blend::Additive},
  };
  // One row of 256 cells, coverage 0 to 255, stamped at column 2 of a row of 260 pixels.
  Glyph g{std::vector<std::uint8_t>(256), 0, 0, 256, 1};
  // Coverage equals the cell's index, so cell v lands on column 2 + v and the last one on 257. Two
  // columns stay free at either end.
  for (std::size_t v = 0; v < 256; ++v) g.coverage[v] = static_cast<std::uint8_t>(v);
  for (const Ink& ink : inks) {
    // Takes 86 old values from 0 to 255 in steps of 3, and gives the channels different values so
    // that a mix-up between them shows.
    for (int old = 0; old < 256; old += 3) {
      const std::array<std::uint8_t, 4> under{static_cast<std::uint8_t>(old), static_cast<std::uint8_t>(255 - old),
                                              static_cast<std::uint8_t>(old / 2), static_cast<std::uint8_t>(old)};
      std::vector<std::uint8_t> stamped(260 * 4);
      for (std::size_t i = 0; i < stamped.size(); i += 4) std::copy_n(under.data(), 4, &stamped[i]);
      std::vector<std::uint8_t> reference = stamped;
      stamp_glyph_row({stamped, 260, 0, 1}, g, 0, 2, 0, {0, 260}, ink);
      // Starts at 1 because zero coverage must leave the pixel untouched. Comparing whole rows
      // also catches writes into the free columns.
      for (std::size_t v = 1; v < 256; ++v) blend_pixel(&reference[(2 + v) * 4], static_cast<std::uint8_t>(v), ink);
      ASSERT_EQ(stamped, reference) << "blend " << static_cast<int>(ink.blend) << ", alpha " << ink.alpha << ", under " << old;
    }
  }
}

// An alpha of 0.001 is 0.255 of a byte step and rounds to nothing. The width is still returned, so
// layout does not depend on how visible the text is.
TEST(TextIn, TinyAlphaDrawsNothingButMeasures) {
  Canvas c(120, 40, theme_named("glass"));
  const Type type{inter(), 20, 0.001f};
  const float w = c.surface.text_in(type, "Hello", Align::Left, std::nullopt, 4, 20);
  EXPECT_EQ(w, type.width("Hello"));
  EXPECT_GT(w, 20);
  EXPECT_TRUE(std::all_of(c.pixels.begin(), c.pixels.end(), [](std::uint8_t b) { return b == 0; }));
}

// Only columns that lie wholly inside the range are written: 10.5 rounds up to 11, and 20.2 rounds
// down to 20, which is the exclusive end.
TEST(TextIn, WritesOnlyTheColumnRange) {
  Canvas c(120, 40, theme_named("glass"));
  c.surface.text_in(Type{inter(), 24}, "WWWWWWWW", Align::Left, ColumnRange{10.5f, 20.2f}, 0, 20);
  bool inside = false;
  for (std::uint32_t y = 0; y < c.height; ++y)
    for (std::uint32_t x = 0; x < c.width; ++x) {
      const bool written = c.at(x, y)[3] != 0;
      if (x < 11 || x >= 20) {
        ASSERT_FALSE(written) << x << "," << y;
      }
      inside = inside || written;
    }
  // Without this, a call that drew nothing would pass.
  EXPECT_TRUE(inside);
}

TEST(TextIn, AlignsOnX) {
  const Type type{inter(), 20};
  const float w = type.width("Mid");
  for (auto [align, left] : {std::pair{Align::Left, 60.0f}, std::pair{Align::Center, 60 - w / 2}, std::pair{Align::Right, 60 - w}}) {
    Canvas c(160, 40, theme_named("glass"));
    c.surface.text_in(type, "Mid", align, std::nullopt, 60, 20);
    // Starts at the canvas width, so a blank canvas fails the check below. The tolerance of 3 px
    // allows for the gap between a letter's origin and its ink.
    std::uint32_t first = c.width;
    for (std::uint32_t y = 0; y < c.height; ++y)
      for (std::uint32_t x = 0; x < c.width; ++x)
        if (c.at(x, y)[3]) first = std::min(first, x);
    EXPECT_NEAR(first, left, 3) << static_cast<int>(align);
  }
}

// With tabular digits a narrow 1 takes as much room as an 8, which keeps changing numbers from
// jittering. The face gives the digit width per unit of size, so three digits at size 30 measure 3
// · digit · 30.
TEST(TypeWidth, TabularDigitsShareOneWidth) {
  for (std::size_t f = 0; f < faces::FACES.size(); ++f) {
    const Type tabular{faces::FACES[f], 30, 1, {}, true};
    EXPECT_EQ(tabular.width("111"), tabular.width("888")) << f;
    EXPECT_FLOAT_EQ(tabular.width("111"), 3 * faces::FACES[f].digit() * 30) << f;
  }
  EXPECT_EQ((Type{inter(), 30}.width("")), 0);
  EXPECT_EQ((Type{inter(), 30}.width("\U0001F600")), 0) << "a character the face lacks adds nothing";
}

// Text that fits comes back unchanged. Otherwise the stops count towards the width, and if they do
// not fit by themselves the result is empty rather than a part of them.
TEST(TypeClip, CutsAtCharactersAndAppendsTwoStops) {
  const Type type{inter(), 20};
  EXPECT_EQ(type.clip("fits", 1000), "fits");
  EXPECT_EQ(type.clip("fits", type.width("fits")), "fits") << "a width equal to the text fits";
  EXPECT_EQ(type.clip("anything", type.width("..") - 0.5f), "") << "not even the stops fit";
  // Blanks before the cut go: "ab   cdef" cut after the blanks is "ab..".
  const float room = type.width("ab..") + 0.5f;
  // Makes sure the cut falls among the blanks; with room for the c, the expected text would be a
  // different one.
  ASSERT_LT(room, type.width("ab c.."));
  EXPECT_EQ(type.clip("ab   cdef", room), "ab..");
  // Each character here is two bytes long, and the room allows one of them plus the stops. A cut
  // by bytes could leave half a character behind.
  EXPECT_EQ(type.clip("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", type.width("\xC3\xA9..") + 0.5f), "\xC3\xA9..")
      << "never inside a character";
}

// Runs on a thread of its own because the cache belongs to the thread and so starts empty. The
// sizes run from 4 to 44.95 in steps of 0.01, each making a separate entry until the limit is
// reached.
TEST(GlyphCache, EmptiedWholeBeforeThe4097thGlyph) {
  std::size_t full = 0, after = 0;
  std::thread worker([&] {
    for (std::size_t i = 0; i < kGlyphCacheLimit; ++i) glyph(inter(), 4 + static_cast<float>(i) * 0.01f, U'.', 0, 0);
    full = glyph_cache_size();
    // Had this lookup emptied the cache, the next glyph would be the second entry and the final
    // count 2 instead of 1.
    glyph(inter(), 4, U'.', 0, 0);  // a hit: nothing changes
    // No earlier glyph has this size, so it must be a miss; the full cache is dropped and this
    // glyph is all that remains.
    glyph(inter(), 200, U'.', 0.3f, 0.9f);
    after = glyph_cache_size();
  });
  // The counts are written by the worker and may be read only after the join.
  worker.join();
  EXPECT_EQ(full, kGlyphCacheLimit);
  EXPECT_EQ(after, 1u);
}

// Offsets are rounded down to quarters: 0.26 and 0.49 both become 0.25, and 0.5 and 0.74 become
// 0.5. 0.51 falls into the next quarter and needs a second entry.
TEST(GlyphCache, QuarterPixelPhasesShareAGlyph) {
  std::thread worker([] {
    const auto a = glyph(inter(), 31, U'g', 0.26f, 0.5f);
    EXPECT_EQ(glyph(inter(), 31, U'g', 0.49f, 0.74f), a);
    EXPECT_NE(glyph(inter(), 31, U'g', 0.51f, 0.5f), a);
    EXPECT_EQ(glyph_cache_size(), 2u);
  });
  worker.join();
}

// Each thread begins with an empty glyph cache, so all of them rasterize the same glyphs at the
// same time. Their pictures must equal, byte for byte, the one a single thread drew before they
// started.
TEST(Text, SeveralThreadsDrawWhatOneDraws) {
  auto paint = [](std::vector<std::uint8_t>& out) {
    Canvas c(220, 60, theme_named("esports"));
    c.surface.text(Type{faces::FACES[1], 33.3f}, "THREADS 0123", Align::Center, 110, 30);
    c.surface.text(Type{inter(), 17.7f, 0.8f, {255, 200, 0}}, "every glyph a miss", Align::Left, 3.4f, 50.6f);
    out = c.pixels;
  };
  std::vector<std::uint8_t> alone;
  std::thread([&] { paint(alone); }).join();
  std::vector<std::vector<std::uint8_t>> results(4);
  std::vector<std::thread> threads;
  // Each thread writes to its own result. The vector has its full size beforehand, so the captured
  // references stay valid.
  for (auto& r : results) threads.emplace_back([&r, &paint] { paint(r); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, alone);
  // Rules out that the pictures agree merely because all of them are blank.
  EXPECT_TRUE(std::any_of(alone.begin(), alone.end(), [](std::uint8_t b) { return b != 0; }));
}

}  // namespace
}  // namespace stage_overlay::draw
