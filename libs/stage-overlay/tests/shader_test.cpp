/*
 * Checks how colours become shaders and how shaders become pixels. Gradient builders are first
 * tested as plain values, by looking at which variant they return and at the bytes of its stops.
 * Later tests go through a surface that writes into a pixel buffer, where a theme decides between
 * flat and graded fills and their opacity. The last test covers surfaces and paths that cannot be
 * drawn, which must leave the buffer as it was. Each test builds its own buffers, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "draw_fixture.hpp"
#include "stage_overlay/draw/shader.hpp"

namespace stage_overlay::draw {
namespace {

using testing::Canvas;
using testing::theme_named;

// A vertical gradient without a usable height becomes a solid in its top colour. A radial one has
// no such substitute: a radius of zero or less, or a transform that flattens an axis and so has no
// inverse, gives an empty result that callers must check.
TEST(Shaders, FallbacksAreDecidedBeforeDrawing) {
  const Color top = Color::of({10, 20, 30}), bottom = Color::of({200, 0, 0});
  const Shader flat = vgrad(top, bottom, 5, 5);
  ASSERT_TRUE(std::holds_alternative<Solid>(flat));
  EXPECT_EQ(std::get<Solid>(flat).color.r, top.r);
  // NaN compares unequal to everything, so a test for equal ends alone would not catch it.
  EXPECT_TRUE(std::holds_alternative<Solid>(vgrad(top, bottom, 0, NAN)));
  EXPECT_TRUE(std::holds_alternative<LinearGradient>(vgrad(top, bottom, 0, 1)));
  EXPECT_FALSE(radial({5, 5}, 0, {{0, top}, {1, bottom}}));
  EXPECT_FALSE(radial({5, 5}, -1, {{0, top}, {1, bottom}}));
  EXPECT_FALSE(radial({5, 5}, 3, {{0, top}, {1, bottom}}, Affine::scale(0, 1)));
}

TEST(Shaders, SideGradientMovesTowardsWhiteAndBlack) {
  // Throws if the builder returned another variant, which ends the test before the stops are read.
  const auto g = std::get<LinearGradient>(side_gradient({100, 0, 255}, 128, 0, 10));
  ASSERT_EQ(g.stops.size(), 2u);
  // 22 % towards white at the top, 70 % of each channel at the bottom.
  EXPECT_EQ(byte(g.stops[0].color.r), 134);  // 100 + 155 · 0.22 = 134.1
  EXPECT_EQ(byte(g.stops[0].color.g), 56);   // 56.1
  EXPECT_EQ(byte(g.stops[0].color.b), 255);
  EXPECT_EQ(byte(g.stops[1].color.r), 70);
  EXPECT_EQ(byte(g.stops[1].color.b), 179);  // 178.5 rounds up
  EXPECT_EQ(byte(g.stops[1].color.a), 128);
}

TEST(Shaders, ThreeStopRadialUnderANonUniformScale) {
  Canvas c(100, 60, theme_named("glass"));
  // A circle of radius 10 stretched 4 times wide and 2 times tall about (50, 30).
  const Affine stretch =
      Affine::translate(-50, -30).then(Affine::scale(4, 2)).then(Affine::translate(50, 30));
  // A pixel's colour is found by undoing the stretch. (70, 30) lies 20 / 4 = 5 from the centre,
  // half the radius, so it is green. (50, 52) lies 22 / 2 = 11 out, past the last, transparent
  // stop. (85, 30) lies 35 / 4 = 8.75 out and keeps some of its alpha.
  auto light = radial({50, 30}, 10,
                      {{0, Color::of({255, 0, 0})}, {0.5f, Color::of({0, 255, 0})}, {1, Color::of({0, 0, 255}, 0)}},
                      stretch);
  ASSERT_TRUE(light);
  c.surface.paint(rect(0, 0, 100, 60), *light, false);
  EXPECT_GT(c.at(50, 30)[0], 200);  // red at the centre
  EXPECT_GT(c.at(70, 30)[1], 200);  // green halfway out along x (20 of 40)
  EXPECT_GT(c.at(50, 40)[1], 200);  // and halfway out along y (10 of 20)
  EXPECT_EQ(c.at(50, 52)[3], 0);    // beyond the ellipse vertically
  EXPECT_GT(c.at(85, 30)[3], 0);    // still inside it horizontally
}

TEST(Fills, BodyAndSideFillFollowTheTheme) {
  struct Case {
    const char* theme;
    float lift;
    bool solid;
    std::uint8_t alpha;
  };
  // Expected alphas are rounded bytes: 0.5 · 255 = 127.5 gives 128, and 0.65 · 255 = 165.75 gives
  // 166.
  for (const Case& k : {Case{"glass", 0, false, 128},    // panelAlpha 0.5
                        Case{"glass", 1, false, 166},    // frosted: at most 1.3 · 0.5
                        Case{"classic", 1, false, 255},  // up to 2 · 0.9, clamped to 1
                        Case{"rave", 0, true, 217},      // flat (and equal panel colours)
                        Case{"comic", 0.2f, true, 255}}) {
    Canvas c(20, 20, theme_named(k.theme));
    const Shader body = c.surface.body(0, 20, k.lift);
    EXPECT_EQ(std::holds_alternative<Solid>(body), k.solid) << k.theme;
    const Color colour = k.solid ? std::get<Solid>(body).color : std::get<LinearGradient>(body).stops[0].color;
    EXPECT_EQ(byte(colour.a), k.alpha) << k.theme << " lift " << k.lift;
  }
  Canvas flat(20, 20, theme_named("minimal"));  // flat, fillAlpha 0.9
  // A flat theme uses the colour unchanged. A graded fill would lighten the top red to 10 + 245 ·
  // 0.22 = 63.9.
  const Shader fill = flat.surface.side_fill({10, 20, 30}, 0, 20);
  ASSERT_TRUE(std::holds_alternative<Solid>(fill));
  EXPECT_EQ(byte(std::get<Solid>(fill).color.a), 230);
  EXPECT_EQ(byte(std::get<Solid>(fill).color.r), 10);
  Canvas glass(20, 20, theme_named("glass"));  // fillAlpha 0.86 on both stops
  const auto grad = std::get<LinearGradient>(glass.surface.side_fill({10, 20, 30}, 0, 20));
  EXPECT_EQ(byte(grad.stops[1].color.a), 219);
}

TEST(Surface, PixelsTheRasterizerRefusesAreLeftAlone) {
  const themes::Theme& theme = *themes::theme_by_id("glass");
  // The buffer does match the surface's size, so only the width is at issue, and it starts as all
  // zeros.
  std::vector<std::uint8_t> wide(40000 * 4);  // wider than the rasterizer allows
  Surface too_wide(wide, 40000, 1, theme);
  too_wide.paint(rect(0, 0, 40000, 1), Solid{Color::of({255, 255, 255})}, false);
  too_wide.panel(0, 0, 100, 1, 1);
  EXPECT_TRUE(std::all_of(wide.begin(), wide.end(), [](std::uint8_t b) { return b == 0; }));

  std::vector<std::uint8_t> none;
  Surface empty(none, 0, 0, theme);
  empty.panel(0, 0, 10, 10, 2);
  empty.grain(0, 0, 10, 10, 5);
  // This size is drawable and the shader is opaque white, so only the absent path keeps the first
  // pixel at zero.
  Surface absent_path(wide, 100, 1, theme);
  absent_path.paint(std::nullopt, Solid{Color::of({255, 255, 255})});
  EXPECT_EQ(wide[0], 0);
}

}  // namespace
}  // namespace stage_overlay::draw
