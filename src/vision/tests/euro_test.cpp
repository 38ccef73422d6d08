/*
 * Checks the filter that smooths pose points over time, with steps at 30 frames a second. The
 * cases are the first point, time that stands still or goes back, a point at rest and a sudden
 * jump.
 */
#include "vision/pose/euro.hpp"

#include <gtest/gtest.h>

#include "start_values.hpp"

namespace {

using namespace std::chrono_literals;
using vision::pose::Euro;
using vision::pose::Instant;
using vision::pose::Vec2;

using vision::testing::t0;
constexpr auto kFrame = std::chrono::nanoseconds(33'333'333);  // 1/30 s

TEST(Euro, TheFirstStepTakesThePointAndASecondAtTheSameTimeChangesNothing) {
  Euro euro;
  EXPECT_EQ(euro.step({10, 20}, t0), (Vec2{10, 20}));
  EXPECT_EQ(euro.step({500, -3}, t0), (Vec2{10, 20}));
  EXPECT_EQ(euro.step({500, -3}, t0 - 1s), (Vec2{10, 20})) << "time going back changes nothing either";
  EXPECT_EQ(euro.derivative, (Vec2{}));
}

TEST(Euro, AStillPointStaysPut) {
  Euro euro;
  euro.step({100, 100}, t0);
  // Compared exactly, so no rounding may creep in over thirty frames.
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(euro.step({100, 100}, t0 + i * kFrame), (Vec2{100, 100}));
}

TEST(Euro, AJumpFromRestMovesAboutSeventyPercentOfTheWay) {
  Euro euro;
  euro.step({0, 0}, t0);
  // The raw derivative is 100 units in 1/30 s, or 3,000 units/s, blended into a derivative that
  // starts at zero.
  const Vec2 out = euro.step({100, 0}, t0 + kFrame);
  // a_d = 1 / (1 + 30 / 2 pi) = 0.1732; the derivative 0.1732 x 3,000 = 519.5
  // units/s; c = 2 pi x 11.39; a = 1 / (1 + 30 / c) = 0.7046.
  EXPECT_NEAR(euro.derivative.x, 519.5, 0.5);
  EXPECT_EQ(euro.derivative.y, 0.0f);
  EXPECT_NEAR(out.x, 70.46, 0.05);
  EXPECT_EQ(out.y, 0.0f);
}

}  // namespace
