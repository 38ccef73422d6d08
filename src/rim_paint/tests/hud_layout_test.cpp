// The panel's layout: its size at a scale, the controls' places and hits.
#include "rim_paint/hud_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rim_paint {
namespace {

TEST(HudLayout, ScaleTwoDoublesEverything) {
  const HudLayout layout = HudLayout::make(2);
  EXPECT_EQ(layout.width, 708u);
  EXPECT_EQ(layout.height, 60u);
  EXPECT_EQ(layout.toggle.x, 8);
  EXPECT_EQ(layout.toggle.x + layout.toggle.w, 52);
  // The left edge is inclusive: 8 hits, 7.9 does not.
  EXPECT_EQ(layout.hit(7.9, 30), kNone);
  EXPECT_EQ(layout.hit(8, 30), kToggle);
  EXPECT_EQ(layout.hit(51.9, 0), kToggle);
  for (double y : {0.0, 30.0, 59.9}) EXPECT_EQ(layout.hit(100, y), kBrightness) << y;
}

TEST(HudLayout, ScaleThatIsNotPositiveCountsAsOne) {
  // Infinity is positive, yet it must fall back to 1 as well, as no finite bitmap size follows
  // from it.
  for (double scale : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    const HudLayout layout = HudLayout::make(scale);
    EXPECT_EQ(layout.scale, 1.0) << scale;
    EXPECT_EQ(layout.width, 354u) << scale;
    EXPECT_EQ(layout.height, 30u) << scale;
  }
}

TEST(HudLayout, ControlsAndGapsAtScaleOne) {
  const HudLayout layout = HudLayout::make(1);
  struct Case {
    double from, to;  // [from, to)
    std::uint8_t code;
  };
  // The spans cover 0 to 354 without a hole. The three rows touch, so x = 127 belongs to kKelvin,
  // no longer to kBrightness.
  for (const Case& c : {Case{0, 4, kNone}, Case{4, 26, kToggle}, Case{26, 27, kNone}, Case{27, 127, kBrightness},
                        Case{127, 227, kKelvin}, Case{227, 327, kThickness}, Case{327, 328, kNone},
                        Case{328, 350, kClose}, Case{350, 354, kNone}}) {
    // A control answers over the full height, even above and below its drawn shape: the close
    // button's rectangle covers y from 4 to 26, yet 0 and 29.5 hit it.
    for (double y : {0.0, 15.0, 29.5}) {
      EXPECT_EQ(layout.hit(c.from, y), c.code) << c.from << "," << y;
      // The largest double below the end must still hit, which pins the end as exclusive.
      EXPECT_EQ(layout.hit(std::nextafter(c.to, 0.0), y), c.code) << c.to << "," << y;
    }
  }
}

TEST(HudLayout, PointsOutsideTheBitmapHitNothing) {
  const HudLayout layout = HudLayout::make(1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 354 and 30 equal the width and height, so the far edges lie outside. NaN compares false with
  // everything, so range checks must not let it through.
  for (auto [x, y] : {std::pair{-0.5, 10.0}, {100.0, -0.5}, {354.0, 10.0}, {100.0, 30.0}, {nan, 10.0}, {100.0, nan}})
    EXPECT_EQ(layout.hit(x, y), kNone) << x << "," << y;
}

TEST(HudLayout, RowsLieInTheirColumns) {
  const HudLayout layout = HudLayout::make(1);
  EXPECT_EQ(layout.rows[1].hit, (Rect{127, 0, 100, 30}));
  // Icon and track share the row's middle line: 7 + 16 / 2 and 13 + 4 / 2 are both 15.
  EXPECT_EQ(layout.rows[1].icon, (Rect{132, 7, 16, 16}));
  EXPECT_EQ(layout.rows[2].track, (Rect{252, 13, 70, 4}));
  EXPECT_EQ(layout.close, (Rect{328, 4, 22, 22}));
}

}  // namespace
}  // namespace rim_paint
