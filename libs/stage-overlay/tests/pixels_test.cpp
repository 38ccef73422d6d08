/*
 * Checks pixels as raw bytes: the order of the colour channels, the grain noise and the
 * premultiplied storage of images. Surfaces paint straight into the canvas's pixel buffer, which
 * the tests read back or fill beforehand. Colours are stored already multiplied by alpha, so no
 * channel may exceed its pixel's alpha, and both the grain and the image tests depend on that.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "draw_fixture.hpp"
#include "stage_overlay/draw/image.hpp"
#include "stage_overlay/grain.hpp"

namespace stage_overlay::draw {
namespace {

using testing::Canvas;
using testing::theme_named;

TEST(ByteOrder, ColoursLandInRedGreenBlueAlphaOrder) {
  Canvas c(20, 20, theme_named("glass"));
  c.surface.paint(rect(0, 0, 10, 20), Solid{Color::of({255, 0, 0})}, false);
  // Blue at alpha 128 is stored as about 128, not 255, because the buffer is premultiplied. One
  // step of rounding is allowed.
  c.surface.paint(rect(10, 0, 10, 20), Solid{Color::of({0, 0, 255}, 128)}, false);
  const std::uint8_t* red = c.at(5, 10);
  EXPECT_EQ(std::vector<int>(red, red + 4), (std::vector<int>{255, 0, 0, 255}));
  const std::uint8_t* blue = c.at(15, 10);
  EXPECT_LE(blue[0], 1);
  EXPECT_LE(blue[1], 1);
  EXPECT_NEAR(blue[2], 128, 1);
  EXPECT_NEAR(blue[3], 128, 1);
}

TEST(ByteOrder, GradientsAndPicturesKeepTheirChannels) {
  Canvas c(20, 20, theme_named("glass"));
  // A green-to-blue gradient: no red anywhere, blue growing downwards.
  c.surface.paint(rect(0, 0, 10, 20), vgrad(Color::of({0, 255, 0}), Color::of({0, 0, 255}), 0, 20), false);
  // Row 1 is about 7 % of the way down, which leaves green near 236; row 18 mirrors it for blue.
  EXPECT_EQ(c.at(5, 1)[0], 0);
  EXPECT_GT(c.at(5, 1)[1], 200);
  EXPECT_GT(c.at(5, 18)[2], 200);
  // A picture keeps its bytes: an opaque orange pixel copied whole.
  auto orange = Image::from_rgba(1, 1, {255, 128, 0, 255});
  ASSERT_TRUE(orange);
  // The picture is one pixel placed on whole coordinates, so nothing is blended with its
  // neighbours and the bytes can be compared exactly.
  c.surface.layer(*orange, {14, 3, 1, 1}, 1, 1);
  const std::uint8_t* px = c.at(14, 3);
  EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{255, 128, 0, 255}));
}

// The fixed numbers catch a mistake that the table and xorshift might share, since the loop below
// only compares one with the other. The state advances before its first use: the seed's own top
// byte, 0x9E, would read -98 instead of 81.
TEST(Grain, FollowsTheXorshiftSequence) {
  // The top byte of the state after each step from 0x9E3779B9, as signed.
  const std::int8_t first[] = {81, -32, 123, 1, -26, -7};
  for (std::size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(grain::GRAIN[i], first[i]) << i;
  std::uint32_t state = grain::kSeed;
  for (std::size_t i = 0; i < grain::GRAIN.size(); ++i) {
    state = grain::xorshift(state);
    ASSERT_EQ(grain::GRAIN[i], static_cast<std::int8_t>(state >> 24)) << i;
  }
}

TEST(Grain, StaysWithinAlphaAndSkipsSoftPixels) {
  Canvas c(64, 8, theme_named("glass"));
  // Every alpha from 150 to 255 across the columns, colours at 0, half and
  // full alpha in the rows.
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 64; ++x) {
      std::uint8_t* px = &c.pixels[(y * 64 + x) * 4];
      // Alpha runs from 150 in column 0 to 255 in column 63. Column 5 has 158 and column 6 has
      // 160, so columns 0 to 5 must keep their colours.
      const int a = 150 + (x * 105) / 63;
      const int colour = (y % 3 == 0) ? 0 : (y % 3 == 1 ? a / 2 : a);
      px[0] = px[1] = px[2] = static_cast<std::uint8_t>(colour);
      px[3] = static_cast<std::uint8_t>(a);
    }
  const std::vector<std::uint8_t> before = c.pixels;
  c.surface.grain(0, 0, 64, 8, 5);
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); i += 4) {
    const int a = before[i + 3];
    for (int ch = 0; ch < 3; ++ch) {
      if (a <= 159) {
        EXPECT_EQ(c.pixels[i + ch], before[i + ch]) << "pixel " << i / 4;
      }
      // Grain may not lift a colour above alpha. The rows whose colour equals alpha test this
      // upper limit and the black rows test the lower one.
      EXPECT_LE(c.pixels[i + ch], a) << "pixel " << i / 4;
      changed += c.pixels[i + ch] != before[i + ch];
    }
    EXPECT_EQ(c.pixels[i + 3], a);
  }
  EXPECT_GT(changed, 100);
  // Pixel (63, 1): alpha 255, colour 127; GRAIN[1·64 + 63] moved by g·5/128, truncated.
  const int g = grain::GRAIN[64 + 63];
  // Integer division cuts towards zero: a grain of -32 at strength 5 gives -160 / 128 = -1, not
  // -2. A shift in place of the division would darken such pixels by one more.
  EXPECT_EQ(c.at(63, 1)[0], std::clamp(127 + g * 5 / 128, 0, 255));
}

TEST(Grain, OnlyInsideTheBoxAndNothingAtStrengthZero) {
  Canvas c(16, 16, theme_named("glass"));
  // Alpha 200 is high enough for grain everywhere, so pixels that stay the same below do so
  // because of the box or the strength.
  std::fill(c.pixels.begin(), c.pixels.end(), std::uint8_t{200});
  const std::vector<std::uint8_t> before = c.pixels;
  c.surface.grain(0, 0, 16, 16, 0);
  EXPECT_EQ(c.pixels, before);
  // The box spans 4.5 to 7.5, so it touches pixels 4 to 7 in each direction and only those may
  // change.
  c.surface.grain(4.5f, 4.5f, 3, 3, 5);  // columns and rows 4 to 8
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 16; ++x)
      if (x < 4 || x >= 8 || y < 4 || y >= 8) {
        EXPECT_EQ(c.at(x, y)[0], 200) << x << "," << y;
      }
}

TEST(Image, PremultipliesWithRounding) {
  // Red becomes (200 · 128 + 127) / 255 = 100.9, cut to 100. The second pixel is fully
  // transparent, so its white is stored as 0.
  auto image = Image::from_rgba(2, 1, {200, 100, 50, 128, 255, 255, 255, 0});
  ASSERT_TRUE(image);
  // (c·a + 127) div 255
  EXPECT_EQ(std::vector<int>(image->pixels().begin(), image->pixels().end()),
            (std::vector<int>{100, 50, 25, 128, 0, 0, 0, 0}));
}

// Both sides must lie between 1 and 4096 and the byte count must be exactly w · h · 4. Each case
// breaks one rule only: 3 by 2 needs 24 bytes, and 23 and 25 are both refused.
TEST(Image, RefusesBadSizes) {
  struct Case {
    std::uint32_t w, h;
    std::size_t bytes;
  };
  for (const Case& c : {Case{4097, 1, 4097 * 4}, Case{1, 0, 0}, Case{0, 1, 0}, Case{3, 2, 3 * 2 * 4 - 1},
                        Case{3, 2, 3 * 2 * 4 + 1}, Case{1, 4097, 4097 * 4}})
    EXPECT_FALSE(Image::from_rgba(c.w, c.h, std::vector<std::uint8_t>(c.bytes))) << c.w << "x" << c.h;
  EXPECT_TRUE(Image::from_rgba(4096, 1, std::vector<std::uint8_t>(4096 * 4)));
}

// Equal bytes do not give equal ids, so an id stands for one created picture and not for its
// content. Copying an image shares the pixel buffer instead of duplicating it.
TEST(Image, IdentityIsNewForEveryPictureAndSharedByCopies) {
  auto a = Image::from_rgba(1, 1, {1, 2, 3, 4});
  auto b = Image::from_rgba(1, 1, {1, 2, 3, 4});
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->id(), b->id());
  Image copy = *a;
  EXPECT_EQ(copy.id(), a->id());
  EXPECT_EQ(copy.pixels().data(), a->pixels().data());
}

}  // namespace
}  // namespace stage_overlay::draw
