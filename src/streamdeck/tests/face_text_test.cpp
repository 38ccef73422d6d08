// The key captions: the font, fitting a name to a key, drawing a line, the dot.
#include <gtest/gtest.h>

#include "streamdeck/face.hpp"

namespace streamdeck::face {
namespace {

TEST(Font, SpelledOutGlyphsAndTheTableShape) {
  // A glyph is five columns from left to right, with bit 0 as the top row. In 'A', 0x11 sets rows
  // 0 and 4, the top and the crossbar.
  EXPECT_EQ(glyph('A'), (Glyph{0x7E, 0x11, 0x11, 0x11, 0x7E}));
  EXPECT_EQ(glyph('0'), (Glyph{0x3E, 0x51, 0x49, 0x45, 0x3E}));
  EXPECT_EQ(glyph('?'), (Glyph{0x02, 0x01, 0x51, 0x09, 0x06}));
  EXPECT_EQ(glyph(' '), (Glyph{0, 0, 0, 0, 0}));
  EXPECT_FALSE(glyph('\x1f'));
  EXPECT_FALSE(glyph('\x7f'));
  // Where char is signed this value is negative, so it also tests the lower end of the range.
  EXPECT_FALSE(glyph(static_cast<char>(0xC3)));
  for (char c = '!'; c <= '~'; ++c) {
    const auto g = glyph(c);
    ASSERT_TRUE(g) << c;
    EXPECT_NE(*g, (Glyph{0, 0, 0, 0, 0})) << c << " draws nothing";
    // Bit 7 would be an eighth row; glyphs have seven.
    for (std::uint8_t column : *g) EXPECT_EQ(column & 0x80, 0) << c;
  }
}

TEST(FitName, OneLineTwoLinesAndNothingPrintable) {
  const NameFit eight = fit_name("Applause", 72);
  EXPECT_EQ(eight.lines, std::vector<std::string>{"Applause"});
  // Eight characters of six columns need 48 columns, and 72 less a margin of 4 leaves 68. Seven
  // rows at 68 / 48 are 9.9 pixels, hence the height of 10.
  EXPECT_FLOAT_EQ(eight.scale, 68.0f / 48);
  EXPECT_EQ(eight.step(), 13);
  EXPECT_EQ(eight.glyph_height(), 10);

  const NameFit wrapped = fit_name("abc defghijk lmnop qrstuvwx", 72);
  // At scale 1 a line holds 68 / 6 = 11 characters. "abc defghijk" has 12, so it breaks at the
  // blank, and the second line gives up room for three dots: 8 + 3 = 11.
  EXPECT_FLOAT_EQ(wrapped.scale, 1.0f);
  EXPECT_EQ(wrapped.lines, (std::vector<std::string>{"abc", "defghijk..."}));

  // These bytes are UTF-8 for two characters outside ASCII. The result still has one line, an
  // empty one, so code that reads the first line finds it.
  const NameFit only_foreign = fit_name("\xc3\xa9\xe2\x9c\x93", 96);
  EXPECT_EQ(only_foreign.lines, std::vector<std::string>{""});
  EXPECT_FLOAT_EQ(only_foreign.scale, 2.0f);

  // White space of every kind becomes one blank; a long word is cut.
  EXPECT_EQ(fit_name("  big   \tparty  ", 72).lines, std::vector<std::string>{"big party"});
  EXPECT_EQ(fit_name("abcdefghijklmnopqrstuvwxy", 72).lines, (std::vector<std::string>{"abcdefghijk", "lmnopqrs..."}));
  EXPECT_EQ(fit_name("abcdefghijklmnop qr", 72).lines, (std::vector<std::string>{"abcdefghijk", "lmnop qr"}));
}

TEST(Text, AnAAtScaleOneSetsExactlyItsGlyph) {
  constexpr std::uint32_t n = 8;
  Pixels face(n * n * 3, 0);
  text(face, n, 1, 0, "A", 1.0f);
  const Glyph a = *glyph('A');
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      // The bounds on x come first because they guard a[x - 1]. The glyph starts at column 1, so
      // column 1 shows a[0].
      const bool set = x >= 1 && x <= 5 && y < 7 && (a[x - 1] >> y & 1);
      EXPECT_EQ(face[(y * n + x) * 3], set ? 255 : 0) << x << "," << y;
    }
}

TEST(Text, PixelsOutsideTheFaceAreSkipped) {
  constexpr std::uint32_t n = 4;
  Pixels face(n * n * 3, 10);
  text(face, n, -3, -2, "WW", 2.0f);  // runs off every edge
  text(face, n, 2, 3, "M", 3.0f);
  SUCCEED();  // ASan catches any write outside the buffer
}

TEST(Disc, CoverageFallsOffOverHalfAPixel) {
  constexpr std::uint32_t n = 9;
  Pixels face(n * n * 3, 0);
  disc(face, n, {200, 100, 50}, 4.5, 4.5, 2, 1);
  const auto red = [&](std::uint32_t x, std::uint32_t y) { return face[(y * n + x) * 3]; };
  EXPECT_EQ(red(4, 4), 200);  // inside
  // The centre of pixel (6, 4) is (6.5, 4.5), exactly one radius from the disc's centre, so half
  // of 200 remains.
  EXPECT_EQ(red(6, 4), 100);  // centre 2 px away: half covered
  EXPECT_EQ(red(0, 0), 0);    // outside
  Pixels half(n * n * 3, 0);
  // The last argument is the opacity: at the fully covered centre, 200 * 0.5 = 100.
  disc(half, n, {200, 100, 50}, 4.5, 4.5, 2, 0.5);
  EXPECT_EQ(half[(4 * n + 4) * 3], 100);
}

}  // namespace
}  // namespace streamdeck::face
