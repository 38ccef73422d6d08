// The eight base meshes of the cinematic path, built once and appended in id
// order into one vertex and one index list.
#include <cmath>
#include <numbers>

#include "render/detail/cine/pipelines.hpp"
#include "render/detail/models/builtin_meshes.hpp"

namespace render::cine {
namespace {

using Point = models::Point;
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// One mesh before it is appended: positions and normals, indices from 0.
struct Piece {
  // Six floats a vertex, position then normal, so the vertex count is the size divided by 6.
  std::vector<float> vertices;
  std::vector<std::uint32_t> indices;

  void vertex(Point p, Point n) { vertices.insert(vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2]}); }
  // The cells of a grid `rows` by `columns` cells with `stride` vertices a row.
  void cells(std::uint32_t rows, std::uint32_t columns, std::uint32_t stride) {
    // Needs rows + 1 rows of vertices already laid out, with stride at least columns + 1, because
    // a cell reaches into the next row and column.
    for (std::uint32_t k = 0; k < rows; ++k) {
      for (std::uint32_t l = 0; l < columns; ++l) {
        const std::uint32_t b = k * stride + l;
        // Two triangles that share the edge from b + 1 to b + stride. With stride 257, cell k = 1,
        // l = 0 has b = 257 and gives 257, 514, 258 and 258, 514, 515.
        indices.insert(indices.end(), {b, b + stride, b + 1, b + 1, b + stride, b + stride + 1});
      }
    }
  }
};

// A zero-length input divides 0 by 0; the finite check turns the NaN into a zero vector, which is
// what a degenerate triangle in flat_triangle gets as its normal.
Point normalised(Point p) {
  const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  const Point n{p[0] / length, p[1] / length, p[2] / length};
  return std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]) ? n : Point{};
}

float step_angle(std::uint32_t step, std::uint32_t steps) { return static_cast<float>(step) / steps * kTau; }

// The 257 by 257 points make 66049 vertices, more than 16-bit indices can reach, and 256 * 256 * 6
// = 393216 indices.
Piece grid() {
  Piece mesh;
  for (std::uint32_t k = 0; k <= 256; ++k) {
    for (std::uint32_t l = 0; l <= 256; ++l) mesh.vertex({l / 256.0f - 0.5f, 0, k / 256.0f - 0.5f}, {0, 1, 0});
  }
  mesh.cells(256, 256, 257);
  return mesh;
}

Piece quad() {
  Piece mesh;
  for (const Point p : {Point{-0.5f, 0, -0.5f}, Point{0.5f, 0, -0.5f}, Point{0.5f, 0, 0.5f}, Point{-0.5f, 0, 0.5f}}) {
    mesh.vertex(p, {0, 1, 0});
  }
  mesh.indices = {0, 2, 1, 0, 3, 2};
  return mesh;
}

// Open along z from 0 to 1, its normals facing the axis.
Piece tube() {
  Piece mesh;
  for (std::uint32_t l = 0; l <= 512; ++l) {
    for (std::uint32_t m = 0; m <= 128; ++m) {
      // The modulo gives the last column exactly the angle of the first, so the seam closes
      // without a rounding gap. It remains a separate column because cells() doesn't wrap round.
      const float a = step_angle(m % 128, 128);
      mesh.vertex({std::cos(a), std::sin(a), l / 512.0f}, {-std::cos(a), -std::sin(a), 0});
    }
  }
  mesh.cells(512, 128, 129);
  return mesh;
}

Piece sphere() {
  const models::PointMesh ico = models::icosphere(6);
  Piece mesh;
  // Points keep the order of the icosphere, so its triangle indices can be copied unchanged. The
  // normal is the direction from the origin.
  for (const Point& p : ico.points) mesh.vertex(p, normalised(p));
  for (const models::Triangle& t : ico.triangles) mesh.indices.insert(mesh.indices.end(), t.begin(), t.end());
  return mesh;
}

Piece box() {
  Piece mesh;
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    for (const float side : {1.0f, -1.0f}) {
      Point n{}, u{}, v{};
      n[axis] = side;
      // The sign of side goes into u but not v, so u cross v points along n for both sides and the
      // winding stays the same seen from outside. Axis 0, side 1 starts at (0.5, -0.5, -0.5).
      u[(axis + 1) % 3] = 0.5f * side;
      v[(axis + 2) % 3] = 0.5f;
      const auto base = static_cast<std::uint32_t>(mesh.vertices.size() / 6);
      constexpr std::array<std::array<float, 2>, 4> kCorners{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
      for (const auto [su, sv] : kCorners) {
        Point p{};
        for (std::uint32_t i = 0; i < 3; ++i) p[i] = 0.5f * n[i] + su * u[i] + sv * v[i];
        mesh.vertex(p, n);
      }
      mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  return mesh;
}

// A triangle with its own three vertices and its face normal.
void flat_triangle(Piece& mesh, Point a, Point b, Point c) {
  const Point e{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const Point f{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  // The normal follows the order of a, b, c: swapping two of them turns it round.
  const Point n = normalised({e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]});
  for (const Point& p : {a, b, c}) {
    mesh.indices.push_back(static_cast<std::uint32_t>(mesh.vertices.size() / 6));
    mesh.vertex(p, n);
  }
}

// A prism of radius 0.5 about +Y from 0 to `height` with `sides` sides, a
// top to the apex (0, 1, 0) and a bottom cap to the origin.
Piece prism(std::uint32_t sides, float height) {
  Piece mesh;
  for (std::uint32_t i = 0; i < sides; ++i) {
    const float a0 = step_angle(i, sides);
    const float a1 = step_angle(i + 1, sides);
    const auto corner = [](float a, float y) { return Point{0.5f * std::cos(a), y, 0.5f * std::sin(a)}; };
    const Point b0 = corner(a0, 0), b1 = corner(a1, 0), t0 = corner(a0, height), t1 = corner(a1, height);
    flat_triangle(mesh, b0, t0, t1);
    flat_triangle(mesh, b0, t1, b1);
    // At height 1.0 the apex lies level with the top corners and the top is flat; at 0.75 it rises
    // 0.25 above them.
    flat_triangle(mesh, t0, {0, 1, 0}, t1);
    flat_triangle(mesh, b0, b1, {0, 0, 0});
  }
  return mesh;
}

// A thin torus in the XY plane: major radius 1, tube radius 0.02.
Piece ring() {
  Piece mesh;
  for (std::uint32_t k = 0; k <= 8; ++k) {
    const float phi = step_angle(k % 8, 8);
    for (std::uint32_t j = 0; j <= 256; ++j) {
      const float theta = step_angle(j % 256, 256);
      const float r = 1.0f + 0.02f * std::cos(phi);
      mesh.vertex({r * std::cos(theta), r * std::sin(theta), 0.02f * std::sin(phi)},
                  normalised({std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)}));
    }
  }
  mesh.cells(8, 256, 257);
  return mesh;
}

}  // namespace

WorldSurface build_world_surface() {
  WorldSurface surface;
  // The position in this list is the id under which a mesh is found in draws, so reordering it
  // changes what an id draws.
  const Piece pieces[] = {grid(), quad(), tube(), sphere(), box(), prism(6, 0.75f), prism(8, 1.0f), ring()};
  for (std::size_t id = 0; id < std::size(pieces); ++id) {
    const Piece& piece = pieces[id];
    // Must run before the two inserts, while the list sizes still are the piece's start. Indices
    // stay relative to the piece and rely on the base vertex: the quad gets first index 393216,
    // count 6, base vertex 66049.
    surface.draws[id] = {static_cast<std::uint32_t>(surface.indices.size()),
                         static_cast<std::uint32_t>(piece.indices.size()),
                         static_cast<std::uint32_t>(surface.vertices.size() / 6)};
    surface.vertices.insert(surface.vertices.end(), piece.vertices.begin(), piece.vertices.end());
    surface.indices.insert(surface.indices.end(), piece.indices.begin(), piece.indices.end());
  }
  const Piece& grid = pieces[0];
  // A second index run over the grid's own vertices, with its triangles from the last row back to
  // the first.
  surface.grid_last_row_first = {static_cast<std::uint32_t>(surface.indices.size()),
                                 static_cast<std::uint32_t>(grid.indices.size()), surface.draws[0].base_vertex};
  // Moves back by whole triangles, which reverses their order but keeps the winding inside them;
  // the first one copied is indices 393213 to 393215.
  for (std::size_t end = grid.indices.size(); end >= 3; end -= 3) {
    surface.indices.insert(surface.indices.end(), grid.indices.begin() + (end - 3), grid.indices.begin() + end);
  }
  return surface;
}

}  // namespace render::cine
