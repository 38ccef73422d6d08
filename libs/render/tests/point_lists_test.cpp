// The point list helpers: which wire records count as head points (kind and
// band codes rounded as the wire face stores them, the region boundaries),
// and the padding of a point cloud into four-float entries.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "render/detail/cine/point_lists.hpp"
#include "render/detail/wire/points.hpp"

namespace {

using render::frame::math::Vec3;
using render::wire::WireInst;

// Puts the same point in the first three floats of both a and b, with the kind code in b's fourth
// float and the band code in na's fourth. The other fields keep whatever WireInst gives them.
WireInst record(Vec3 p, float kind, float band) {
  WireInst r;
  r.a = {p.x, p.y, p.z, 0.0f};
  r.b = {p.x, p.y, p.z, kind};
  r.na = {0.0f, 0.0f, 1.0f, band};
  return r;
}

// Each case goes in alone with centre zero and scale 1, so p is already the offset (dx, dy, dz)
// that the region limits apply to.
TEST(WirePoints, KeepsHeadDotsOutsideTheFaceBands) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Vec3 p;
    float kind;
    float band;
    bool kept;
  };
  // dx = 0.5 lies outside the middle strip and above the chin line, so with this point only the
  // kind or band code can decide the outcome.
  const Vec3 side{0.5f, 0.0f, 0.0f};
  // The band is the code divided by 16 and rounded down: 15 gives 0, 40 gives 2, 64 gives 4. Bands
  // 1 to 3 are dropped. The limits are inclusive on one side: |dx| = 0.32 already counts as side,
  // dz = -0.45 is far enough back, but dy = -0.45 is already too low.
  const Case cases[] = {
      {"kind 1.4 rounds to a dot", side, 1.4f, 0.0f, true},
      {"kind 1.6 rounds to 2", side, 1.6f, 0.0f, false},
      {"kind 0.4", side, 0.4f, 0.0f, false},
      {"negative kind reads as 0", side, -3.0f, 0.0f, false},
      {"NaN kind reads as 0", side, nan, 0.0f, false},
      {"band code 15 (band 0)", side, 1.0f, 15.0f, true},
      {"band code 16 (band 1)", side, 1.0f, 16.0f, false},
      {"band code 40 (band 2)", side, 1.0f, 40.0f, false},
      {"band code 63 (band 3)", side, 1.0f, 63.0f, false},
      {"band code 64 (band 4)", side, 1.0f, 64.0f, true},
      {"band code 200", side, 1.0f, 200.0f, true},
      {"negative band code reads as band 0", side, 1.0f, -20.0f, true},
      {"exactly at dx = 0.32 passes on dy alone", {0.32f, 0.0f, 0.0f}, 1.0f, 0.0f, true},
      {"exactly at dx = -0.32", {-0.32f, 0.0f, 0.0f}, 1.0f, 0.0f, true},
      {"middle strip, not far enough back", {0.31f, 0.0f, -0.44f}, 1.0f, 0.0f, false},
      {"middle strip at dz = -0.45", {0.0f, 0.0f, -0.45f}, 1.0f, 0.0f, true},
      {"below the chin line", {0.5f, -0.45f, 0.0f}, 1.0f, 0.0f, false},
      {"just above the chin line", {0.5f, -0.44f, 0.0f}, 1.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    const std::vector<WireInst> records{record(c.p, c.kind, c.band)};
    EXPECT_EQ(render::wire::wire_points(records, {}, 1.0f).size(), c.kept ? 1u : 0u) << c.name;
  }
}

// Offsets are (p - centre) / scale. The first record gives (1.25 - 1) / 0.5 = 0.5 and is kept;
// without the division, 0.25 would fall in the middle strip and be dropped.
TEST(WirePoints, MeasuresFromTheHeadFrameAndKeepsOrder) {
  // Centre (1, 2, 3), scale 0.5.
  const Vec3 centre{1.0f, 2.0f, 3.0f};
  const std::vector<WireInst> records{
      record({1.25f, 2.0f, 3.0f}, 1.0f, 0.0f),   // side (dx = 0.5)
      record({1.0f, 2.0f, 3.0f}, 1.0f, 0.0f),    // middle, not back
      record({1.0f, 2.0f, 2.7f}, 1.0f, 0.0f),    // middle, back (dz = -0.6)
      record({0.5f, 1.7f, 3.0f}, 1.0f, 0.0f),    // below the chin (dy = -0.6)
      record({0.5f, 2.0f, 3.0f}, 1.0f, 20.0f),   // eyes band
      record({0.7f, 2.1f, 3.0f}, 1.0f, 0.0f),    // side
  };
  // The result holds indices into the input, ascending, not the points themselves.
  EXPECT_EQ(render::wire::wire_points(records, centre, 0.5f), (std::vector<std::size_t>{0, 2, 5}));
  EXPECT_TRUE(render::wire::wire_points({}, centre, 0.5f).empty());
}

// Each point becomes (p - centre) / scale plus a fourth float of 0. With the last argument false,
// y and z change places and neither changes sign.
TEST(PadVec3ToVec4, NormalisesAndSwapsUnlessOrderIsKept) {
  using Entry = std::array<float, 4>;
  using render::cine::pad_vec3_to_vec4;
  const std::vector<Vec3> one{{1.0f, 2.0f, 3.0f}};
  EXPECT_EQ(pad_vec3_to_vec4(one, {}, 1.0f, false), (std::vector<Entry>{{1.0f, 3.0f, 2.0f, 0.0f}}));
  EXPECT_EQ(pad_vec3_to_vec4(one, {}, 1.0f, true), (std::vector<Entry>{{1.0f, 2.0f, 3.0f, 0.0f}}));

  // With centre (1, 1, 1) and scale 2, the first point gives (3 - 1) / 2 = 1, (5 - 1) / 2 = 2 and
  // (7 - 1) / 2 = 3. All results are multiples of a half, which floats hold exactly, so plain
  // equality works here.
  const std::vector<Vec3> points{{3.0f, 5.0f, 7.0f}, {1.0f, 1.0f, 1.0f}, {-1.0f, 0.0f, 2.0f}};
  const std::vector<Entry> kept{{1.0f, 2.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {-1.0f, -0.5f, 0.5f, 0.0f}};
  EXPECT_EQ(pad_vec3_to_vec4(points, {1.0f, 1.0f, 1.0f}, 2.0f, true), kept);
  const std::vector<Entry> swapped{{1.0f, 3.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {-1.0f, 0.5f, -0.5f, 0.0f}};
  EXPECT_EQ(pad_vec3_to_vec4(points, {1.0f, 1.0f, 1.0f}, 2.0f, false), swapped);

  EXPECT_TRUE(pad_vec3_to_vec4({}, {}, 1.0f, false).empty());
}

}  // namespace
