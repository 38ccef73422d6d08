// Pictures drawn by the rasterizer, against goldens a person has looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw_fixture.hpp"
#include "test_support/golden.hpp"

namespace stage_overlay::draw {
namespace {

using testing::Canvas;
using testing::theme_named;

// An opaque grey-blue ground, so that see-through panels show.
void backdrop(Surface& s) {
  s.paint(rect(0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())),
          vgrad(Color::of({92, 100, 120}), Color::of({40, 44, 56}), 0, static_cast<float>(s.height())), false);
}

// Straight RGBA stripes: red, green, blue, white, each a quarter of the width.
Image stripes(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
  const std::uint8_t colours[4][3] = {{230, 40, 40}, {40, 200, 60}, {40, 80, 230}, {255, 255, 255}};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // Integer division picks the stripe: at w = 64, x = 15 gives 0 and x = 16 gives 1. As x
      // stays below w, the index stays at 3 or less.
      const auto* c = colours[x * 4 / w];
      std::uint8_t* px = &rgba[(std::size_t{y} * w + x) * 4];
      std::copy(c, c + 3, px);
      px[3] = 255;
    }
  // The result is dereferenced unchecked, which relies on the buffer holding exactly w · h · 4
  // bytes.
  return *Image::from_rgba(w, h, std::move(rgba));
}

class PanelGolden : public ::testing::TestWithParam<const char*> {};

// The theme name is part of the golden's name, as in panel-glass, so each theme has a picture of
// its own.
TEST_P(PanelGolden, MatchesTheGolden) {
  Canvas c(160, 96, theme_named(GetParam()));
  backdrop(c.surface);
  c.surface.panel(20, 24, 120, 44, 12);
  EXPECT_TRUE(test_support::matches_golden(std::string("panel-") + GetParam(), c.width, c.height, c.pixels));
}

// A name added here needs its own golden first, since the comparison fails when there is none.
INSTANTIATE_TEST_SUITE_P(Themes, PanelGolden, ::testing::Values("glass", "classic", "esports", "cyber", "comic"));

// There is no backdrop here on purpose: on an untouched canvas, anything drawn shows up as a
// non-zero byte.
TEST(Panel, BareThemeDrawsNothingAtAll) {
  Canvas c(160, 96, theme_named("plain"));
  c.surface.panel(20, 24, 120, 44, 12);
  c.surface.shadow(20, 24, 120, 44, 12, 10);
  c.surface.edge(20, 24, 120, 44, 12, 1);
  EXPECT_TRUE(std::all_of(c.pixels.begin(), c.pixels.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(Shadow, StaysNearThePanelAndReachesFurthestBelow) {
  Canvas c(200, 200, theme_named("classic"));  // shadow strength 1: d = size
  c.surface.shadow(50, 50, 100, 60, 0, 20);    // reaches 20 sideways and 1.45·20 = 29 below
  // The panel covers x 50 to 150 and y 50 to 110. The probes sit just either side of the reach: 27
  // and 31 rows below for a limit of 29, and 22 columns out for a limit of 20.
  auto alpha = [&](std::uint32_t x, std::uint32_t y) { return c.at(x, y)[3]; };
  EXPECT_GT(alpha(100, 50 + 60 + 27), 0);
  EXPECT_EQ(alpha(100, 50 + 60 + 31), 0);
  EXPECT_EQ(alpha(50 - 22, 90), 0);
  EXPECT_EQ(alpha(150 + 22, 90), 0);
  EXPECT_GT(alpha(150 + 10, 90), 0);
  EXPECT_EQ(alpha(100, 80), 90);  // under the panel: black at 90/255

  Canvas none(200, 200, theme_named("comic"));  // shadow strength 0
  none.surface.shadow(50, 50, 100, 60, 0, 20);
  EXPECT_TRUE(std::all_of(none.pixels.begin(), none.pixels.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(Primitives, GlowAndHalfCapsule) {
  Canvas c(160, 96, theme_named("glass"));
  backdrop(c.surface);
  c.surface.glow({255, 200, 60}, 48, 48, 40, 0.8f);
  c.surface.glow({255, 0, 0}, 48, 48, 0, 1);  // no radius: nothing
  // Both capsules span x 90 to 150, mirrored by swapping the flag and the two x values. Each
  // gradient ends where its shape does: 20 + 24 = 44 and 56 + 24 = 80.
  c.surface.paint(half_capsule(false, 150, 90, 20, 24), c.surface.side_fill({255, 92, 142}, 20, 44));
  c.surface.paint(half_capsule(true, 90, 150, 56, 24), side_grad({64, 156, 255}, 56, 80));
  EXPECT_TRUE(test_support::matches_golden("glow-capsule", c.width, c.height, c.pixels));
}

TEST(Primitives, PicturesInACircleAndFittedInABox) {
  Canvas c(160, 96, theme_named("glass"));
  backdrop(c.surface);
  const Image wide = stripes(64, 24);
  // Covering a circle 72 high scales the 64 by 24 picture by 3 to 192 wide, so just its middle 24
  // columns show, green beside blue.
  c.surface.image_circle(wide, 44, 48, 36);          // the middle stripes fill the circle
  // Fitting a width of 56 scales by 0.875 to a height of 21, centred on y = 48. The probe at y =
  // 16 is therefore in the band and the one at y = 48 in the picture.
  c.surface.image_fit(wide, 96, 12, 56, 72);          // bands above and below
  EXPECT_TRUE(test_support::matches_golden("pictures", c.width, c.height, c.pixels));
  // The circle is filled to its edge; the fitted box leaves its top band alone.
  Canvas ground(160, 96, theme_named("glass"));
  // The same ground without pictures, because the gradient gives each row its own colour to
  // compare with.
  backdrop(ground.surface);
  EXPECT_NE(c.at(44, 14)[0], ground.at(44, 14)[0]);
  EXPECT_EQ(c.at(124, 16)[0], ground.at(124, 16)[0]);
  EXPECT_NE(c.at(124, 48)[0], ground.at(124, 48)[0]);
}

TEST(Layer, NearlyUnscaledLandsOnWholePixelsUnfiltered) {
  const Image picture = stripes(8, 6);
  Canvas c(32, 32, theme_named("glass"));
  // The position rounds to (10, 6), and a scale this close to 1 is treated as 1. Filtering would
  // blend neighbouring stripes and break the byte comparison below.
  c.surface.layer(picture, {10.4f, 5.6f, 8, 6}, 1, 1.0005f);
  for (std::uint32_t y = 0; y < 6; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) {
      const std::uint8_t* want = &picture.pixels()[(y * 8 + x) * 4];
      const std::uint8_t* got = c.at(10 + x, 6 + y);
      ASSERT_TRUE(std::equal(want, want + 4, got)) << x << "," << y;
    }
  // The picture covers columns 10 to 17 and rows 6 to 11, so these neighbours catch any bleeding
  // over its edge.
  EXPECT_EQ(c.at(9, 6)[3], 0);
  EXPECT_EQ(c.at(18, 6)[3], 0);
  EXPECT_EQ(c.at(10, 5)[3], 0);
}

TEST(Layer, ScaledAboutItsCentre) {
  Canvas c(160, 96, theme_named("glass"));
  backdrop(c.surface);
  const Image picture = stripes(64, 32);
  // 64 · 1.4 = 89.6 wide about x = 40 runs from -4.8 to 84.8, so the left edge is clipped too. The
  // second shrinks to 32 by 16 about (120, 48), clear of the first.
  c.surface.layer(picture, {8, 32, 64, 32}, 1, 1.4f);
  c.surface.layer(picture, {88, 32, 64, 32}, 0.6f, 0.5f);
  EXPECT_TRUE(test_support::matches_golden("layer-scaled", c.width, c.height, c.pixels));
}

// Every theme's panel, shadowed card, glow and silhouette on one sheet.
TEST(ContactSheet, EveryTheme) {
  // Room for 5 · 4 = 20 themes; a longer list needs more rows, since the copy below places each
  // cell by its index.
  constexpr std::uint32_t kCellW = 160, kCellH = 100, kColumns = 5, kRows = 4;
  std::vector<std::uint8_t> sheet(std::size_t{kCellW} * kColumns * kCellH * kRows * 4);
  const auto list = themes::theme_list();
  for (std::size_t i = 0; i < list.size(); ++i) {
    Canvas cell(kCellW, kCellH, theme_named(list[i].id));
    Surface& s = cell.surface;
    const themes::Theme& t = cell.theme;
    backdrop(s);
    s.panel(8, 8, 90, 30, 10);
    s.shadow(8, 50, 90, 40, 8, 12);
    s.paint(s.shape(8, 50, 90, 40, 8), s.body(50, 90, 1));
    s.paint(rect(14, 58, 36, 24), s.side_fill(t.left, 58, 82), false);
    s.paint(rect(56, 58, 36, 24), s.side_fill(t.right, 58, 82), false);
    s.glow(t.accent, 128, 28, 26, 0.7f);
    s.paint(circle(128, 72, 22), vgrad(Color::of(t.photo_bg), Color::of({0, 0, 0}), 50, 94));
    s.silhouette({200, 200, 210}, 128, 72, 20);
    const std::size_t column = i % kColumns, row = i / kColumns;
    // Copies one cell row at a time into the wider sheet. Theme 7 goes to column 2, row 1, so its
    // first pixel is 100 · 800 + 2 · 160 = 80320.
    for (std::uint32_t y = 0; y < kCellH; ++y)
      std::copy_n(cell.at(0, y), kCellW * 4,
                  &sheet[((row * kCellH + y) * kCellW * kColumns + column * kCellW) * 4]);
  }
  EXPECT_TRUE(test_support::matches_golden("contact-sheet", kCellW * kColumns, kCellH * kRows, sheet));
}

}  // namespace
}  // namespace stage_overlay::draw
