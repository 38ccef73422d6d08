// The point rules the wire face shares with the other face builders: points
// weld at 0.00001 through a shared map, and each point's face region.
#include "render/detail/wire/points.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace render::wire;
using render::frame::math::Vec3;

TEST(WeldPoints, PointsWeldWithinOneStepOfTheGrid) {
  // Chosen away from a rounding boundary: two points this close can still round apart.
  struct Case {
    const char* name;
    float a, b;
    bool welded;
  };
  const Case cases[] = {
      {"0.000004 apart", 0.1234501f, 0.1234541f, true},
      {"0.00002 apart", 0.1234501f, 0.1234701f, false},
      {"0.000004 apart below zero", -0.1234501f, -0.1234541f, true},
  };
  for (const Case& c : cases) {
    WeldMap map;
    std::vector<Vec3> vertices;
    const std::vector<Vec3> points{{c.a, 0.5f, 0.25f}, {c.b, 0.5f, 0.25f}};
    const std::vector<std::uint32_t> indices = weld_points(points, 1.0f, {}, map, vertices);
    EXPECT_EQ(vertices.size(), c.welded ? 1u : 2u) << c.name;
    EXPECT_EQ(indices[1], c.welded ? 0u : 1u) << c.name;
  }
}

TEST(WeldPoints, RepeatedPositionsShareVerticesAcrossLists) {
  WeldMap map;
  std::vector<Vec3> vertices;
  const std::vector<Vec3> first{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}};
  const std::vector<Vec3> second{{0, 1, 0}, {2, 2, 2}};
  EXPECT_EQ(weld_points(first, 2.0f, {10, 0, 0}, map, vertices), (std::vector<std::uint32_t>{0, 1, 0, 2}));
  EXPECT_EQ(weld_points(second, 2.0f, {10, 0, 0}, map, vertices), (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(vertices, (std::vector<Vec3>{{10, 0, 0}, {12, 0, 0}, {10, 2, 0}, {14, 4, 4}}));
}

TEST(FaceRegion, RegionsOfTheWireFace) {
  struct Case {
    float u, v;
    Region region;
  };
  const Case cases[] = {
      {0.0f, -0.6f, Region::Neck},   {0.0f, -0.45f, Region::Chin},   {0.0f, -0.185f, Region::Lips},
      {0.21f, 0.195f, Region::Eyes}, {-0.21f, 0.195f, Region::Eyes}, {0.35f, 0.2f, Region::Temples},
      {0.0f, 0.0f, Region::None},    {0.35f, 0.45f, Region::None},
  };
  for (const Case& c : cases) EXPECT_EQ(face_region(c.u, c.v), c.region) << c.u << ", " << c.v;
}

}  // namespace
