// The five built-in meshes: their sizes, shapes and winding.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "render/detail/models/builtin_meshes.hpp"

namespace {

namespace models = render::models;
using models::Point;

float length(Point p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }
float dot(Point a, Point b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The list is built on the first call and kept for the whole process, so the reference handed back
// stays valid after the return. An unknown name throws, which gtest reports as a failure of the
// calling test.
const models::MeshData& mesh(const std::string& name) {
  static const auto list = models::builtin_meshes();
  for (const auto& [n, m] : list) {
    if (n == name) return m;
  }
  throw std::runtime_error("no mesh " + name);
}

TEST(BuiltinMeshes, TableOfNamesAndCountsWithOneDefaultPart) {
  struct Row {
    const char* name;
    std::size_t vertices, indices;
  };
  // The counts follow from the shapes. Cube: 6 faces of 4 vertices and 2 triangles each. Sphere:
  // 10 x 4^3 + 2 = 642 shared vertices and 1280 x 3 = 3840 indices. Ico and tetra: 20 and 4
  // triangles that share no vertex. Torus: 65 x 25 = 1625 vertices and 64 x 24 cells of 6 indices
  // = 9216.
  const Row rows[] = {{"cube", 24, 36}, {"sphere", 642, 3840}, {"ico", 60, 60}, {"torus", 1625, 9216}, {"tetra", 12, 12}};
  const auto list = models::builtin_meshes();
  // This stops the test on a mismatch, because the loop below uses one index for both lists and a
  // longer list would read past the rows.
  ASSERT_EQ(list.size(), std::size(rows));
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const auto& [name, m] = list[i];
    EXPECT_EQ(name, rows[i].name);
    EXPECT_EQ(m.vertices.size(), rows[i].vertices);
    EXPECT_EQ(m.indices.size(), rows[i].indices);
    ASSERT_EQ(m.parts.size(), 1u);
    EXPECT_EQ(m.parts[0].index_count, rows[i].indices);
    EXPECT_EQ(m.parts[0].first_index, 0u);
    EXPECT_EQ(m.parts[0].material.base_color, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(m.parts[0].material.roughness, 0.5f);
    EXPECT_EQ(m.placement.scale, 0.0f);
    EXPECT_FALSE(m.skin);
    for (const auto& v : m.vertices) {
      EXPECT_EQ(v.uv, (std::array<float, 2>{0, 0}));
      for (float c : v.position) EXPECT_LE(std::abs(c), 0.5f + 1e-5f);
    }
    for (auto index : m.indices) EXPECT_LT(index, m.vertices.size());
  }
}

TEST(BuiltinMeshes, SphereVerticesLieAtHalfWithNormalTwicePosition) {
  for (const auto& v : mesh("sphere").vertices) {
    EXPECT_NEAR(length(v.position), 0.5f, 1e-5f);
    // On a sphere of radius 0.5 the unit normal is the position divided by 0.5, hence the factor
    // of two.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(v.normal[c], 2.0f * v.position[c], 1e-5f);
  }
}

TEST(BuiltinMeshes, IcosphereSubdivisionSharesMidpoints) {
  // One subdivision adds a point for each of the 30 edges: 12 + 30 = 42. Midpoints made separately
  // for each triangle would give 12 + 60 = 72.
  EXPECT_EQ(models::icosphere(1).points.size(), 42u);
  EXPECT_EQ(models::icosphere(3).triangles.size(), 1280u);
}

TEST(BuiltinMeshes, TorusSeamsCoincideAndIndicesStayInside) {
  const auto& torus = mesh("torus");
  auto same = [](const models::Vertex& a, const models::Vertex& b) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(a.position[c] - b.position[c]) > 1e-5f || std::abs(a.normal[c] - b.normal[c]) > 1e-5f) return false;
    }
    return true;
  };
  // A ring holds 25 vertices for 24 steps, so its first and last must coincide. The loop runs to
  // 64 inclusive because the closing ring is stored too.
  for (std::size_t ring = 0; ring <= 64; ++ring) {
    EXPECT_TRUE(same(torus.vertices[ring * 25], torus.vertices[ring * 25 + 24])) << "ring " << ring;
  }
  for (std::size_t l = 0; l < 25; ++l) EXPECT_TRUE(same(torus.vertices[l], torus.vertices[64 * 25 + l])) << l;
  EXPECT_EQ(*std::max_element(torus.indices.begin(), torus.indices.end()), 1624u);
}

TEST(BuiltinMeshes, CubeFacesShareNormalsAndCoverTheEightCorners) {
  const auto& cube = mesh("cube");
  // A multiset, because three faces meet at a corner and each brings its own copy. Eight corners
  // counted three times account for all 24 vertices, so none can lie elsewhere.
  std::multiset<std::array<float, 3>> corners;
  for (std::size_t face = 0; face < 6; ++face) {
    for (std::size_t k = 0; k < 4; ++k) {
      const auto& v = cube.vertices[face * 4 + k];
      EXPECT_EQ(v.normal, cube.vertices[face * 4].normal);
      corners.insert(v.position);
    }
  }
  for (float x : {-0.5f, 0.5f}) {
    for (float y : {-0.5f, 0.5f}) {
      for (float z : {-0.5f, 0.5f}) EXPECT_EQ(corners.count({x, y, z}), 3u) << x << y << z;
    }
  }
  // Counter-clockwise seen from outside: the face normal of each triangle points out.
  for (std::size_t t = 0; t < cube.indices.size(); t += 3) {
    const auto& a = cube.vertices[cube.indices[t]].position;
    const auto& b = cube.vertices[cube.indices[t + 1]].position;
    const auto& c = cube.vertices[cube.indices[t + 2]].position;
    const Point ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const Point ac{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const Point n{ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
    // The cross product of two edges follows the index order. Swapping two indices flips its sign,
    // and a triangle without area gives zero, so both fail here.
    EXPECT_GT(dot(n, cube.vertices[cube.indices[t]].normal), 0.0f);
  }
}

TEST(BuiltinMeshes, FlatNormalsPointOutOfIcoAndIntoTetra) {
  struct Row {
    const char* name;
    float sign;
  };
  for (const Row row : {Row{"ico", 1.0f}, Row{"tetra", -1.0f}}) {
    SCOPED_TRACE(row.name);
    const auto& m = mesh(row.name);
    // The step goes over vertices, not indices: each run of three vertices is taken as one flat
    // triangle.
    for (std::size_t t = 0; t < m.vertices.size(); t += 3) {
      const auto& n = m.vertices[t].normal;
      EXPECT_EQ(m.vertices[t + 1].normal, n);
      EXPECT_EQ(m.vertices[t + 2].normal, n);
      EXPECT_NEAR(length(n), 1.0f, 1e-5f);
      const Point& p = m.vertices[t].position;
      const Point centre{(p[0] + m.vertices[t + 1].position[0] + m.vertices[t + 2].position[0]) / 3,
                         (p[1] + m.vertices[t + 1].position[1] + m.vertices[t + 2].position[1]) / 3,
                         (p[2] + m.vertices[t + 1].position[2] + m.vertices[t + 2].position[2]) / 3};
      // The triangle's centre, seen from the origin inside the solid, serves as the outward
      // direction. The row's sign turns the test round for the tetra, whose normals point inward.
      EXPECT_GT(row.sign * dot(n, centre), 0.0f);
    }
    for (const auto& v : m.vertices) EXPECT_NEAR(length(v.position), 0.5f, 1e-4f);
  }
}

}  // namespace
