/*
 * Checks the vertex and index data that build_world_surface makes for the world pipelines: eight
 * base meshes packed one after another, then a second index list for the grid. The surface is
 * built once and shared read-only by the tests. Small helpers turn a mesh and a vertex number into
 * a position or normal through that mesh's base vertex. The first test pins the counts and offsets
 * of this layout, and the later ones check shape, normals, winding and seams on top of it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "render/detail/cine/pipelines.hpp"

namespace render::cine {
namespace {

using SurfacePoint = std::array<float, 3>;

// The static is built on the first call and lives until the program ends, so references and spans
// into it stay valid across tests.
const WorldSurface& surface() {
  static const WorldSurface built = build_world_surface();
  return built;
}

// The values index the draws table, so their order must be the order in which the meshes are
// packed. vertex_count relies on it too, as it reads the next mesh's base vertex.
enum Mesh : std::size_t { kGrid, kQuad, kTube, kSphere, kBox, kCrystal, kPillar, kRing };

// A vertex is six floats, the position at offset 0 and the normal at offset 3: the normal of
// vertex 10 starts at float 63. Nothing checks the range.
SurfacePoint at(std::size_t vertex, std::size_t offset) {
  const float* v = &surface().vertices[vertex * 6 + offset];
  return {v[0], v[1], v[2]};
}
SurfacePoint position(Mesh mesh, std::uint32_t i) { return at(surface().draws[mesh].base_vertex + i, 0); }
SurfacePoint normal(Mesh mesh, std::uint32_t i) { return at(surface().draws[mesh].base_vertex + i, 3); }
// Counts the vertices up to the next mesh's base, or up to the end of the buffer for the last
// mesh. The quad starts at 66049 and the tube at 66053, which leaves 4.
std::uint32_t vertex_count(Mesh mesh) {
  const std::uint32_t end =
      mesh + 1 < surface().draws.size() ? surface().draws[mesh + 1].base_vertex : surface().vertices.size() / 6;
  return end - surface().draws[mesh].base_vertex;
}

TEST(WorldSurface, EveryMeshHasTheCountsOfItsTableAndFollowsTheOneBefore) {
  struct Row {
    Mesh mesh;
    std::uint32_t vertices, indices;
  };
  // Grids have one more vertex than cells each way, hence 257 x 257 for 256 x 256 cells of two
  // triangles. The sphere's numbers are those of an icosahedron split six times: 10 * 4^6 + 2
  // vertices and 20 * 4^6 triangles. Crystal and pillar have as many vertices as indices, as they
  // share none.
  const Row rows[] = {{kGrid, 257 * 257, 256 * 256 * 6},
                      {kQuad, 4, 6},
                      {kTube, 513 * 129, 512 * 128 * 6},
                      {kSphere, 40962, 81920 * 3},
                      {kBox, 24, 36},
                      {kCrystal, 72, 72},
                      {kPillar, 96, 96},
                      {kRing, 9 * 257, 8 * 256 * 6}};
  // Both sums grow by the expected counts, so a wrong count in one mesh also shows as wrong
  // offsets in those after it.
  std::uint32_t first_index = 0, base_vertex = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mesh);
    const DrawRange& draw = surface().draws[row.mesh];
    EXPECT_EQ(draw.first_index, first_index);
    EXPECT_EQ(draw.base_vertex, base_vertex);
    EXPECT_EQ(draw.index_count, row.indices);
    EXPECT_EQ(vertex_count(row.mesh), row.vertices);
    const auto range = std::span(surface().indices).subspan(draw.first_index, draw.index_count);
    EXPECT_LT(*std::ranges::max_element(range), row.vertices) << "indices count from the mesh's own base vertex";
    first_index += row.indices;
    base_vertex += row.vertices;
  }
  EXPECT_EQ(surface().vertices.size(), 175'697u * 6);
  EXPECT_EQ(surface().grid_last_row_first.first_index, first_index) << "the grid again, after the base meshes";
  // The second grid list ends the index buffer. It adds indices only, which is why the vertex
  // total above counts the grid once.
  EXPECT_EQ(surface().indices.size(), first_index + surface().draws[kGrid].index_count);
  EXPECT_EQ(surface().draws[kQuad].first_index, 393'216u);
  EXPECT_EQ(surface().draws[kQuad].base_vertex, 66'049u);
}

TEST(WorldSurface, GridAndQuadLieFlatFacingUp) {
  EXPECT_EQ(position(kGrid, 0), (SurfacePoint{-0.5f, 0, -0.5f}));
  EXPECT_EQ(position(kGrid, 256), (SurfacePoint{0.5f, 0, -0.5f})) << "vertices run row by row";
  EXPECT_EQ(position(kGrid, 257 * 257 - 1), (SurfacePoint{0.5f, 0, 0.5f}));
  const auto grid = std::span(surface().indices).subspan(0, 6);
  // Vertex 257 is the first of the second row, so the triangle 0, 257, 1 turns from +z to +x,
  // which is counter-clockwise seen from above.
  EXPECT_TRUE(std::ranges::equal(grid, std::array<std::uint32_t, 6>{0, 257, 1, 1, 257, 258}));
  const auto quad = std::span(surface().indices).subspan(surface().draws[kQuad].first_index, 6);
  EXPECT_TRUE(std::ranges::equal(quad, std::array<std::uint32_t, 6>{0, 2, 1, 0, 3, 2}));
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(normal(kQuad, i), (SurfacePoint{0, 1, 0}));
}

TEST(WorldSurface, TheGridLastRowFirstHoldsItsTrianglesInReverseWithTheirWindings) {
  const DrawRange& grid = surface().draws[kGrid];
  const DrawRange& reversed = surface().grid_last_row_first;
  ASSERT_EQ(reversed.index_count, grid.index_count);
  EXPECT_EQ(reversed.base_vertex, grid.base_vertex);
  const auto forward = std::span(surface().indices).subspan(grid.first_index, grid.index_count);
  const auto backward = std::span(surface().indices).subspan(reversed.first_index, reversed.index_count);
  const std::size_t triangles = forward.size() / 3;
  for (std::size_t t = 0; t < triangles; ++t) {
    const auto a = forward.subspan(3 * t, 3);
    // Triangle 0 is paired with triangle 131071, and so on. Only the order of triangles is
    // reversed; the three indices inside each keep theirs, since reversing them too would flip the
    // facing.
    const auto b = backward.subspan(3 * (triangles - 1 - t), 3);
    ASSERT_TRUE(std::ranges::equal(a, b)) << "triangle " << t;
  }
  // The first triangle drawn lies on the last row: it ends at the corner x +0.5, z +0.5.
  EXPECT_EQ(position(kGrid, backward[2]), (SurfacePoint{0.5f, 0, 0.5f}));
}

TEST(WorldSurface, SphereHasNoDuplicatedMidpointAndUnitNormals) {
  std::set<SurfacePoint> distinct;
  for (std::uint32_t i = 0; i < vertex_count(kSphere); ++i) {
    const SurfacePoint p = position(kSphere, i);
    distinct.insert(p);
    ASSERT_NEAR(std::hypot(p[0], p[1], p[2]), 1.0f, 1e-5f);
    const SurfacePoint n = normal(kSphere, i);
    ASSERT_NEAR(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 1.0f, 1e-5f) << "the normal is the position";
  }
  // The set compares exactly, so a midpoint made twice by neighbouring triangles would leave fewer
  // distinct positions than vertices.
  EXPECT_EQ(distinct.size(), 40'962u);
}

TEST(WorldSurface, TubeNormalsPointAtTheAxisAndSeamsRepeatTheFirstStep) {
  for (std::uint32_t i = 0; i < vertex_count(kTube); ++i) {
    const SurfacePoint p = position(kTube, i), n = normal(kTube, i);
    ASSERT_NEAR(n[0], -p[0], 1e-6f);
    ASSERT_NEAR(n[1], -p[1], 1e-6f);
    ASSERT_EQ(n[2], 0.0f);
  }
  // A ring of the tube has 129 vertices, so vertex 128 still belongs to the first ring at z = 0.
  EXPECT_EQ(position(kTube, 128)[2], 0.0f);
  EXPECT_EQ(position(kTube, 512 * 129)[2], 0.0f + 512 / 512.0f) << "the last ring sits at z = 1";
  for (const std::uint32_t ring : {0u, 300u, 512u}) {
    // The seam vertex is compared exactly: a rounding difference between the two ends could open a
    // crack.
    EXPECT_EQ(position(kTube, ring * 129 + 128), position(kTube, ring * 129));
  }
  for (const std::uint32_t step : {0u, 5u, 8u}) {
    EXPECT_EQ(position(kRing, step * 257 + 256), position(kRing, step * 257)) << "major seam of minor step " << step;
  }
  // The ring closes in its minor direction as well: minor step 8 repeats step 0, checked at five
  // places along the major circle.
  for (std::uint32_t j = 0; j <= 256; j += 64) EXPECT_EQ(position(kRing, 8 * 257 + j), position(kRing, j));
  EXPECT_NEAR(position(kRing, 0)[0], 1.02f, 1e-6f);
}

TEST(WorldSurface, BoxFacesPointOutwards) {
  for (std::uint32_t i = 0; i < 24; ++i) {
    const SurfacePoint p = position(kBox, i), n = normal(kBox, i);
    // The box is one unit wide around the origin, so a point on a face lies 0.5 along that face's
    // outward normal; an inward normal would give -0.5.
    EXPECT_NEAR(p[0] * n[0] + p[1] * n[1] + p[2] * n[2], 0.5f, 1e-6f);
  }
  const auto indices = std::span(surface().indices).subspan(surface().draws[kBox].first_index, 36);
  for (std::size_t t = 0; t < 36; t += 3) {
    const SurfacePoint a = position(kBox, indices[t]), b = position(kBox, indices[t + 1]),
                       c = position(kBox, indices[t + 2]);
    const SurfacePoint e{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, f{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const SurfacePoint cross{e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
    const SurfacePoint n = normal(kBox, indices[t]);
    // The cross product of two edges points to the side from which the triangle is
    // counter-clockwise, so a positive dot product ties the winding to the stored normal.
    EXPECT_GT(cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2], 0.0f) << "counter-clockwise seen from outside";
  }
}

TEST(WorldSurface, CrystalAndPillarNormalsAreFlatPerTriangle) {
  for (const Mesh mesh : {kCrystal, kPillar}) {
    SCOPED_TRACE(mesh);
    const DrawRange& draw = surface().draws[mesh];
    for (std::uint32_t t = 0; t < draw.index_count; t += 3) {
      const std::uint32_t i = surface().indices[draw.first_index + t];
      // Flat shading needs unshared vertices, because a shared one could hold only one triangle's
      // normal.
      ASSERT_EQ(i, t) << "every triangle has its own three vertices";
      const SurfacePoint a = position(mesh, i), b = position(mesh, i + 1), c = position(mesh, i + 2);
      const SurfacePoint n = normal(mesh, i);
      ASSERT_EQ(normal(mesh, i + 1), n);
      ASSERT_EQ(normal(mesh, i + 2), n);
      for (const SurfacePoint& q : {b, c}) {
        // Two edges at right angles to the normal prove that it belongs to the triangle's plane.
        ASSERT_NEAR((q[0] - a[0]) * n[0] + (q[1] - a[1]) * n[1] + (q[2] - a[2]) * n[2], 0.0f, 1e-6f);
      }
      ASSERT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0f, 1e-6f);
    }
  }
  float crystal_top = 0, pillar_side_top = 0;
  for (std::uint32_t i = 0; i < 72; ++i) crystal_top = std::max(crystal_top, position(kCrystal, i)[1]);
  // Takes the second vertex of each group of twelve, eight in all, rather than scanning the whole
  // pillar, so that the caps' heights do not stand in for the sides'.
  for (std::uint32_t i = 0; i < 96; i += 12) pillar_side_top = std::max(pillar_side_top, position(kPillar, i + 1)[1]);
  EXPECT_EQ(crystal_top, 1.0f) << "the crystal's tip reaches the apex";
  EXPECT_EQ(pillar_side_top, 1.0f) << "the pillar's sides run the whole height";
}

}  // namespace
}  // namespace render::cine
