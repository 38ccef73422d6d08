/*
 * Checks the vertices and verbs that the path builders return, point by point, against coordinates
 * worked out by hand. The first tests call the plain builders directly. The Shape tests go through
 * a canvas surface, whose theme picks the corner style and whose size sets the unit that radii
 * snap to. The curve control points are written in terms of the library's own corner constant, so
 * they follow it if it changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw_fixture.hpp"
#include "stage_overlay/draw/geometry.hpp"

namespace stage_overlay::draw {
namespace {

using testing::Canvas;
using testing::theme_named;
using Verb = Path::Verb;

constexpr float k = kCornerPull;

// The size check must come before the loop, which indexes both lists by the expected count. A
// failed ASSERT leaves this helper but not the calling test.
void expect_points(const MaybePath& path, const std::vector<Point>& expected) {
  ASSERT_TRUE(path);
  ASSERT_EQ(path->points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_FLOAT_EQ(path->points[i].x, expected[i].x) << "point " << i;
    EXPECT_FLOAT_EQ(path->points[i].y, expected[i].y) << "point " << i;
  }
}

// The side lines shrink to zero length but are still emitted, hence the doubled {100, 10} and {0,
// 10}. One move, four lines and four cubics of three points make 17 points; Close adds none.
TEST(Rrect, RadiusOverHalfTheBoxGivesAStadium) {
  MaybePath p = rrect(0, 0, 100, 20, 50);  // radius limited to 10
  ASSERT_TRUE(p);
  EXPECT_EQ(p->verbs, (std::vector<Verb>{Verb::Move, Verb::Line, Verb::Cubic, Verb::Line, Verb::Cubic, Verb::Line,
                                         Verb::Cubic, Verb::Line, Verb::Cubic, Verb::Close}));
  expect_points(p, {{10, 0}, {90, 0},
                    {90 + 10 - k * 10, 0}, {100, k * 10}, {100, 10}, {100, 10},
                    {100, 20 - k * 10}, {100 - k * 10, 20}, {90, 20}, {10, 20},
                    {k * 10, 20}, {0, 20 - k * 10}, {0, 10}, {0, 10},
                    {0, k * 10}, {k * 10, 0}, {10, 0}});
}

// With no radius the control points fall onto the corners too, so x can be just 2 or 2 + 10 and y
// 3 or 3 + 6.
TEST(Rrect, NegativeRadiusGivesSquareCorners) {
  MaybePath p = rrect(2, 3, 10, 6, -4);
  ASSERT_TRUE(p);
  for (Point q : p->points) {
    EXPECT_TRUE(q.x == 2 || q.x == 12) << q.x;
    EXPECT_TRUE(q.y == 3 || q.y == 9) << q.y;
  }
  EXPECT_FALSE(rrect(0, 0, NAN, 5, 1));
  EXPECT_FALSE(polygon({}));
  EXPECT_FALSE(circle(5, 5, 0));
}

TEST(HalfCapsule, RoundEndFacesRightOrMirrorsLeft) {
  // Round end at x = 100, radius 10, straight back at x = 0.
  expect_points(half_capsule(false, 100, 0, 10, 20),
                {{0, 10}, {90, 10}, {100 - k * 10, 10}, {100, 10 + k * 10}, {100, 20},
                 {100, 30 - k * 10}, {100 - k * 10, 30}, {90, 30}, {0, 30}});
  expect_points(half_capsule(true, 0, 100, 10, 20),
                {{100, 10}, {10, 10}, {k * 10, 10}, {0, 10 + k * 10}, {0, 20},
                 {0, 30 - k * 10}, {k * 10, 30}, {10, 30}, {100, 30}});
}

TEST(Shape, RoundZeroGivesSquareCornersAndTinyRadiusOneUnit) {
  themes::Theme square = theme_named("glass");
  square.round = 0;
  Canvas a(135, 135, square);  // unit 1
  expect_points(a.surface.shape(10, 10, 50, 20, 8), rrect(10, 10, 50, 20, 0)->points);

  Canvas b(270, 300, theme_named("glass"));  // unit 2
  EXPECT_FLOAT_EQ(b.surface.unit(), 2.0f);
  EXPECT_FLOAT_EQ(b.surface.snapped_radius(0.01f), 2.0f);
  // With unit 2, 5.0 is 2.5 units, which rounds to 3 units or 6, while 0.01 would round to nothing
  // and is raised to one unit.
  EXPECT_FLOAT_EQ(b.surface.snapped_radius(4.9f), 4.0f);  // round(2.45) whole units
  EXPECT_FLOAT_EQ(b.surface.snapped_radius(5.0f), 6.0f);  // half away from zero
  EXPECT_FLOAT_EQ(b.surface.snapped_radius(-3.0f), 0.0f);
  expect_points(b.surface.shape(10, 10, 50, 20, 0.01f), rrect(10, 10, 50, 20, 2)->points);
}

TEST(Shape, SlantAndChamferVertices) {
  Canvas slant(135, 135, theme_named("esports"));
  expect_points(slant.surface.shape(0, 0, 100, 20, 5), {{7, 0}, {100, 0}, {93, 20}, {0, 20}});  // t = 0.35 h
  // 0.35 · 40 would be 14, so the smaller 0.1 · 50 = 5 wins.
  expect_points(slant.surface.shape(0, 0, 50, 40, 5), {{5, 0}, {50, 0}, {45, 40}, {0, 40}});    // t = 0.1 w

  Canvas chamfer(135, 135, theme_named("cyber"));  // round 0: the cut is 0.28 of the short side
  expect_points(chamfer.surface.shape(0, 0, 100, 20, 5),
                {{5.6f, 0}, {100, 0}, {100, 14.4f}, {94.4f, 20}, {0, 20}, {0, 5.6f}});
  themes::Theme rounded = theme_named("cyber");
  rounded.round = 1;
  Canvas wide_cut(135, 135, rounded);  // a larger snapped radius wins
  expect_points(wide_cut.surface.shape(0, 0, 100, 20, 10),
                {{10, 0}, {100, 0}, {100, 10}, {90, 20}, {0, 20}, {0, 10}});
}

// The ellipse is centred 0.9 radii below the middle, so its lowest point at 1.4 is pulled in to
// 0.97 and its top at 0.4 stays.
TEST(Silhouette, ThirtyTwoPointsOfAClippedEllipse) {
  const std::vector<Point> points = silhouette_points(50, 40, 10);
  ASSERT_EQ(points.size(), 32u);
  // i = 0: l = 0.62, m = 0.9, clipped to radius 0.97.
  const float k0 = 0.97f / std::sqrt(0.62f * 0.62f + 0.9f * 0.9f);
  EXPECT_NEAR(points[0].x, 50 + 0.62f * k0 * 10, 1e-4);
  EXPECT_NEAR(points[0].y, 40 + 0.9f * k0 * 10, 1e-4);
  EXPECT_NEAR(points[8].x, 50, 1e-4);  // straight down: clipped at 0.97
  EXPECT_NEAR(points[8].y, 40 + 9.7f, 1e-4);
  EXPECT_NEAR(points[24].x, 50, 1e-4);  // the top of the ellipse: inside the circle, unclipped
  EXPECT_NEAR(points[24].y, 40 + 4.0f, 1e-4);
  for (Point p : points) EXPECT_LE(std::hypot(p.x - 50, p.y - 40), 9.7f + 1e-4);
}

}  // namespace
}  // namespace stage_overlay::draw
