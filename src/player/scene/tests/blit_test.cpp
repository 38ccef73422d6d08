// Drawing one picture into a canvas.
#include <gtest/gtest.h>

#include <cmath>

#include "player/scene/blit.hpp"
#include "player/scene/place.hpp"

namespace player::scene {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

// Rows have no gap between them, as blit is given a width and a height for the canvas but no
// stride.
struct Canvas {
  std::uint32_t w, h;
  std::vector<std::uint8_t> bytes;
  Canvas(std::uint32_t width, std::uint32_t height, Pixel fill) : w(width), h(height) {
    for (std::uint32_t i = 0; i < w * h; ++i) bytes.insert(bytes.end(), fill.begin(), fill.end());
  }
  Pixel at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * w + x) * 4;
    return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
  }
  // Counts exact matches in all four bytes, so a blended pixel or one with another alpha is left
  // out.
  std::size_t count(Pixel p) const {
    std::size_t n = 0;
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) n += at(x, y) == p;
    return n;
  }
};

// The angle is in degrees; `box` holds fractions of the canvas.
gpu_compositor::Transform placed(Box box, double rot = 0) { return turn(rot, box); }

// A stride of 0 means packed rows. Padding stays 0 and so differs from the colours used here,
// which would expose a blit that read it as pixels.
std::vector<std::uint8_t> solid(std::uint32_t w, std::uint32_t h, Pixel p, std::uint32_t stride = 0) {
  std::vector<std::uint8_t> bytes(std::size_t{stride ? stride : w * 4} * h, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) std::ranges::copy(p, bytes.begin() + y * (stride ? stride : w * 4) + x * 4);
  return bytes;
}

constexpr Pixel kGrey{9, 9, 9, 255};
constexpr Pixel kRed{0, 0, 200, 255};

TEST(Blit, DrawsOnlyWhatLiesOnTheCanvas) {
  Canvas c(20, 10, kGrey);
  const auto red = solid(4, 4, kRed);
  // A 10 x 5 box whose top-left quarter hangs off the canvas.
  blit(c.bytes, c.w, c.h, {red, 4, 4, 16}, placed({-0.25f, -0.2f, 0.5f, 0.5f}), false);
  // The box starts at -0.25 * 20 = -5 and -0.2 * 10 = -2, which leaves columns 0 to 4 and rows 0
  // to 2. The three pixels below are the last one inside and its neighbours just outside.
  EXPECT_EQ(c.count(kRed), 5u * 3);
  EXPECT_EQ(c.at(4, 2), kRed);
  EXPECT_EQ(c.at(5, 2), kGrey);
  EXPECT_EQ(c.at(4, 3), kGrey);
}

TEST(Blit, SamplesTheNearestPixelAndSetsOpaqueAlpha) {
  Canvas c(4, 2, {0, 0, 0, 0});
  const std::vector<std::uint8_t> two{1, 2, 3, 0, 4, 5, 6, 10};  // 2 x 1, transparent
  blit(c.bytes, c.w, c.h, {two, 2, 1, 8}, placed({0, 0, 1, 1}), false);
  // Two pixels stretched over four columns: columns 0 and 1 take the first, 2 and 3 the second,
  // with no mixing at the border. The alphas 0 and 10 become 255 because the picture is drawn as
  // opaque.
  EXPECT_EQ(c.at(1, 1), (Pixel{1, 2, 3, 255}));
  EXPECT_EQ(c.at(2, 0), (Pixel{4, 5, 6, 255}));
}

TEST(Blit, AnEighthTurnLeavesTheCornersOfItsBox) {
  // A tenth of the output's size, so that the turned box keeps its shape: a 54 x 54 square item.
  Canvas c(108, 192, kGrey);
  const auto red = solid(8, 8, kRed);
  const auto t = placed({0.25f, 0.25f, 0.5f, 0.28125f}, 45);
  blit(c.bytes, c.w, c.h, {red, 8, 8, 32}, t, false);
  // The transform's rect is the upright box around the turned item, not the item's own box.
  const std::int64_t x0 = std::lround(t.rect[0] * 108), y0 = std::lround(t.rect[1] * 192);
  const std::int64_t bw = std::lround(t.rect[2] * 108), bh = std::lround(t.rect[3] * 192);
  // The diagonal of the 54 pixel square: 54 * 1.414 = 76.4.
  EXPECT_NEAR(bw, 76, 1);
  EXPECT_NEAR(bh, 76, 1);
  const auto at = [&](std::int64_t x, std::int64_t y) { return c.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)); };
  EXPECT_EQ(at(x0 + bw / 2, y0 + bh / 2), kRed);
  for (const auto& [x, y] : {std::pair{x0, y0}, {x0 + bw - 1, y0}, {x0, y0 + bh - 1}, {x0 + bw - 1, y0 + bh - 1}})
    EXPECT_EQ(at(x, y), kGrey) << x << "," << y;
  // One pixel in from the edge, since the tip is narrow and the box was rounded to whole pixels.
  EXPECT_EQ(at(x0 + 1, y0 + bh / 2), kRed) << "the tips of the diamond reach the box";
  // The drawn box has twice the picture's area.
  EXPECT_NEAR(static_cast<double>(c.count(kRed)) / static_cast<double>(bw * bh), 0.5, 0.05);
}

TEST(Blit, AlphaBlendsWithIntegerWeights) {
  Canvas c(2, 1, {200, 100, 0, 255});
  const std::vector<std::uint8_t> half{10, 250, 255, 128};
  blit(c.bytes, c.w, c.h, {half, 1, 1, 4}, placed({0, 0, 1, 1}), true);
  // Worked out with integer division: blue (1280 + 25400) / 255 = 104, green (32000 + 12700) / 255
  // = 175, red 128. The canvas was opaque and stays so.
  EXPECT_EQ(c.at(0, 0), (Pixel{(10 * 128 + 200 * 127) / 255, (250 * 128 + 100 * 127) / 255, 255 * 128 / 255, 255}));

  Canvas clear(1, 1, {0, 0, 0, 0});
  blit(clear.bytes, 1, 1, {half, 1, 1, 4}, placed({0, 0, 1, 1}), true);
  // On an empty canvas the colours are still scaled by the alpha, giving 5, 125, 128 and alpha
  // 128, so the result is premultiplied.
  EXPECT_EQ(clear.at(0, 0), (Pixel{10 * 128 / 255, 250 * 128 / 255, 255 * 128 / 255, 128}));
}

TEST(Blit, NeverReadsPastThePicture) {
  const auto wide = solid(4, 3, kRed, 24);  // rows 24 bytes apart
  // The picture has 3 * 24 = 72 bytes but needs 2 * 24 + 16 = 64, since padding after the last row
  // is not required. Hence 72 - 8 is drawn and 72 - 9 is not. A stride of 12 is less than the 16
  // bytes of one row.
  struct Case {
    const char* what;
    std::size_t bytes;
    std::uint32_t w, h, stride;
    bool drawn;
  } cases[] = {{"exact rows", wide.size() - 8, 4, 3, 24, true},
               {"last row short", wide.size() - 9, 4, 3, 24, false},
               {"stride below a row", wide.size(), 4, 3, 12, false},
               {"no width", wide.size(), 0, 3, 24, false},
               {"no height", wide.size(), 4, 0, 24, false}};
  for (const Case& k : cases) {
    Canvas c(8, 8, kGrey);
    blit(c.bytes, c.w, c.h, {std::span(wide).first(k.bytes), k.w, k.h, k.stride}, placed({0, 0, 1, 1}), false);
    // Together the two checks demand all or nothing: a partly drawn canvas would have neither 64
    // red nor 64 grey pixels.
    EXPECT_EQ(c.count(kRed) == 64, k.drawn) << k.what;
    EXPECT_EQ(c.count(kGrey) == 64, !k.drawn) << k.what;
  }
  Canvas small(8, 8, kGrey);
  // The picture is valid here, so the missing last byte of the canvas is the one reason not to
  // draw.
  blit(std::span(small.bytes).first(8 * 8 * 4 - 1), 8, 8, {wide, 4, 3, 24}, placed({0, 0, 1, 1}), false);
  EXPECT_EQ(small.count(kGrey), 64u) << "a short canvas is left alone";
}

}  // namespace
}  // namespace player::scene
