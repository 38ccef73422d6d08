// Point clouds from files: the reader chosen by extension, the area-weighted
// stratified surface sampling, the JSON points format and binary records.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "point_models.hpp"
#include "render/detail/intro/morph.hpp"
#include "render/detail/intro/points.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace intro = render::intro;
using IntroPoint = intro::Point;

// Folds success and failure into one string, so a test that expects a number of points prints the
// reader's error when the read fails. The default count of 4 makes a model with area give 8
// points.
std::string text_of(const fs::path& path, std::size_t count = 4) {
  auto points = intro::points_of(path, count);
  return points ? fmt::format("{} points", points->size()) : points.error();
}

// GoogleTest builds a new fixture for every test, so each one has its own TempDir object and can
// reuse names such as p.bin.
class PointFiles : public testing::Test {
 protected:
  test_support::TempDir dir;
  fs::path at(std::string_view name) const { return dir.path() / name; }
};

TEST_F(PointFiles, TheExtensionChoosesTheReaderInAnyLetterCase) {
  // The three models have the same content, so the test also holds on a file system that ignores
  // case, where m.GLB and m.glb are one file.
  for (const char* name : {"m.GLB", "m.Gltf", "m.glb"}) point_models::write_square(at(name));
  point_models::write_bin(at("p.BIN"), {{1, 2, 3}});
  // Six flat numbers make two points. The bare name "p" shows that a file without an extension is
  // read as JSON too.
  for (const char* name : {"p.TXT", "p.JSON", "p"}) point_models::write_text(at(name), "[1, 2, 3, 4, 5, 6]");
  // A GLB named .Gltf is still opened by its first bytes; the model reader takes both.
  struct Row {
    const char* name;
    std::size_t points;
  } rows[] = {{"m.GLB", 8}, {"m.Gltf", 8}, {"m.glb", 8}, {"p.BIN", 1}, {"p.TXT", 2}, {"p.JSON", 2}, {"p", 2}};
  // Models give 2 * 4 = 8 points from the default count, while the other readers return what the
  // file holds: one record, or two JSON points.
  for (const Row& row : rows) EXPECT_EQ(text_of(at(row.name)), fmt::format("{} points", row.points)) << row.name;
}

TEST_F(PointFiles, AModelGivesTwiceTheCountOrItsVerticesWithoutArea) {
  point_models::write_square(at("square.glb"));
  EXPECT_EQ(text_of(at("square.glb"), 4096), "8192 points");
  // A count of 0 on a model with area gives no points; it doesn't fall back to the vertices.
  EXPECT_EQ(text_of(at("square.glb"), 0), "0 points");
  // The one triangle lies along the x axis and has zero area. The fourth vertex, (5, 5, 5), is
  // named by no index.
  point_models::write_glb(at("flat.glb"), {0, 0, 0, 1, 0, 0, 2, 0, 0, 5, 5, 5}, {0, 1, 2});
  const auto flat = intro::points_of(at("flat.glb"), 100);
  // Stops the test before *flat is read. The streamed error() is evaluated only when the check
  // fails, so it is never called on a result that holds a value.
  ASSERT_TRUE(flat) << flat.error();
  // Without area the vertices come back in file order, the unindexed one included, and the count
  // of 100 plays no part.
  EXPECT_EQ(*flat, (intro::PointList{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}}));
}

TEST_F(PointFiles, FailuresNameThePath) {
  point_models::write_text(at("bad.json"), "[1, ");
  point_models::write_text(at("broken.glb"), "not a model");
  EXPECT_EQ(text_of(at("none.json")), fmt::format("{}: No such file or directory", at("none.json").string()));
  EXPECT_EQ(text_of(at("none.bin")), fmt::format("{}: No such file or directory", at("none.bin").string()));
  // Only the path and the "points: " prefix are fixed; the rest comes from the parser and may
  // change its wording.
  EXPECT_TRUE(text_of(at("bad.json")).starts_with(at("bad.json").string() + ": points: ")) << text_of(at("bad.json"));
  EXPECT_TRUE(text_of(at("broken.glb")).starts_with(at("broken.glb").string())) << text_of(at("broken.glb"));
}

TEST_F(PointFiles, BinaryRecordsAreSixFloatsAndShortTailsAreDropped) {
  // A record takes 6 * 4 = 24 bytes: 50 bytes hold two records and 2 spare bytes, 20 hold none,
  // and 48 hold exactly two. A file shorter than one record is an empty list, not an error.
  for (const std::size_t bytes : {50u, 20u, 48u}) {
    point_models::write_text(at("p.bin"), std::string(bytes, '\0'));
    EXPECT_EQ(text_of(at("p.bin")), fmt::format("{} points", bytes / 24)) << bytes;
  }
  point_models::write_bin(at("q.bin"), {{1, 2, 3}, {-4, 5.5f, 6}});
  // The count of 0 has no effect on binary records: both come back.
  EXPECT_EQ(*intro::points_of(at("q.bin"), 0), (intro::PointList{{1, 2, 3}, {-4, 5.5f, 6}}));
}

// A flat list is cut into threes and a leftover is dropped, so seven numbers give two points. In a
// nested list each inner array is one point: a missing z becomes 0 and a fourth number is ignored.
// The array may stand alone or under "points", beside other keys.
TEST(ReadPoints, FlatAndNestedLayouts) {
  struct Row {
    const char* text;
    intro::PointList points;
  } rows[] = {
      {R"({"points": [0, 0, 0, 1, 2, 3, 4]})", {{0, 0, 0}, {1, 2, 3}}},
      {"[[1, 2], [3, 4, 5, 6]]", {{1, 2, 0}, {3, 4, 5}}},
      {R"({"points": [], "other": 1})", {}},
      {"[]", {}},
      {"[-1, 2.5, 1e2]", {{-1, 2.5f, 100}}},
      // Odd and above 2^24: no float holds it, so it rounds to the nearest one.
      {"[16777217, 16777219, 0]", {{16777216.0f, 16777220.0f, 0}}},
  };
  // In the last row both large values lie halfway between two floats, and the tie goes to the even
  // mantissa: 16777217 goes down to 16777216, and 16777219 goes up to 16777220.
  for (const Row& row : rows) {
    const auto points = intro::morph::read_points(row.text);
    ASSERT_TRUE(points) << row.text << ": " << points.error();
    EXPECT_EQ(*points, row.points) << row.text;
  }
}

// The first element decides the layout, and with it the message: [[1, 2, 3], 4] starts nested, so
// the later 4 is a "mixed array", while [1, [2, 3, 4]] starts flat, so the inner array is "not a
// number". An inner array needs at least two numbers.
TEST(ReadPoints, RefusalsBeginWithPoints) {
  struct Row {
    const char* text;
    const char* error;
  } rows[] = {
      {R"({"points": [[1, 2, 3], 4]})", "points: mixed array"},
      {R"({"points": [1, [2, 3, 4]]})", "points: not a number"},
      {R"({"points": [[1, true]]})", "points: not a number"},
      {R"({"points": [[1, 2, "3"]]})", "points: not a number"},
      {R"({"pts": [1, 2, 3]})", "points: expected an array"},
      {R"({"points": {}})", "points: expected an array"},
      {"7", "points: expected an array"},
      {"[[1]]", "points: a point needs two numbers"},
      {"[[]]", "points: a point needs two numbers"},
  };
  for (const Row& row : rows) {
    const auto points = intro::morph::read_points(row.text);
    ASSERT_FALSE(points) << row.text;
    EXPECT_EQ(points.error(), row.error) << row.text;
  }
  // Text after a complete array is refused rather than ignored. Only the prefix is checked, since
  // the rest is the parser's wording.
  const auto trailing = intro::morph::read_points("[1, 2, 3] x");
  ASSERT_FALSE(trailing);
  EXPECT_TRUE(trailing.error().starts_with("points: ")) << trailing.error();
}

TEST_F(PointFiles, AJsonErrorFollowsThePath) {
  point_models::write_text(at("mixed.json"), R"({"points": [[1, 2, 3], 4]})");
  EXPECT_EQ(text_of(at("mixed.json")), at("mixed.json").string() + ": points: mixed array");
}

// Two triangles apart along x: one in [0, 1], one of twice its area in [10, 12].
const intro::PointList kStrip{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}, {12, 0, 0}, {10, 1, 0}};
// Each three indices form a triangle. The areas are 0.5 and 1, so the first triangle owns one
// third of the total 1.5.
const std::vector<std::uint32_t> kStripIndices{0, 1, 2, 3, 4, 5};

TEST(SurfacePoints, TheSameSeedGivesTheSamePointsAnotherSeedOthers) {
  const auto a = intro::surface_points(kStrip, kStripIndices, 64, 3);
  EXPECT_EQ(a, intro::surface_points(kStrip, kStripIndices, 64, 3));
  EXPECT_NE(a, intro::surface_points(kStrip, kStripIndices, 64, 4));
  ASSERT_EQ(a.size(), 64u);
  // Both triangles lie in the plane z = 0 between y = 0 and y = 1, so a point outside these limits
  // would be off the surface.
  for (const IntroPoint p : a) {
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LE(p.y, 1.0f);
    EXPECT_EQ(p.z, 0.0f);
  }
}

TEST(SurfacePoints, OneSampleFallsInEachSliceOfTheArea) {
  // With n samples over areas 0.5 and 1, the first third of the samples lands
  // on the first triangle and the rest on the second, in sample order.
  const auto points = intro::surface_points(kStrip, kStripIndices, 300, 9);
  ASSERT_EQ(points.size(), 300u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Sample i falls in slice i of 300, each 1.5 / 300 = 0.005 of area, and the first triangle
    // ends at 100 * 0.005 = 0.5. Sample 100 starts right on that border, where rounding may decide
    // the triangle, so it is left unchecked.
    if (i < 100) {
      EXPECT_LE(points[i].x, 1.0f) << i;
    } else if (i > 100) {
      EXPECT_GE(points[i].x, 10.0f) << i;
    }
  }
}

TEST(SurfacePoints, ATriangleNamingAMissingPositionIsNeverSampled) {
  const intro::PointList positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Index 7 is beyond the three positions, which rules out the first triple; the second is valid.
  const std::vector<std::uint32_t> indices{0, 1, 7, 0, 1, 2, 5};  // the last index is a leftover
  const auto points = intro::surface_points(positions, indices, 50, 3);
  // Equality with the list that holds only the valid triangle shows that the dropped triple and
  // the leftover index shift neither the areas nor the random draws.
  EXPECT_EQ(points, intro::surface_points(positions, std::vector<std::uint32_t>{0, 1, 2}, 50, 3));
  // The fallback returns the three positions once each, not 50 points.
  EXPECT_EQ(intro::surface_points(positions, std::vector<std::uint32_t>{0, 1, 9}, 50, 3), positions)
      << "no triangle left: the positions themselves";
}

}  // namespace
