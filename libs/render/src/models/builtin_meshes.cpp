/*
 * Generates the built-in solids by calculation, without reading files. The cube, sphere and torus
 * compute their own vertices and normals, while the ico and tetra go through `flat_mesh`, which
 * gives triangles separate corners. All of them end in `mesh_from_parts`, which wraps the arrays
 * as a mesh with a single part. `builtin_mesh` turns a name into a position in the list from
 * `builtin_meshes`, so the two must keep the same order.
 */
#include "render/detail/models/builtin_meshes.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace render::models {
namespace {

Point add(Point a, Point b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Point sub(Point a, Point b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point times(Point a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Point cross(Point a, Point b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A zero vector is returned as it is, so a triangle without area gets a zero normal and not a
// division by zero.
Point normalized(Point a) {
  const float length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return length > 0.0f ? times(a, 1.0f / length) : a;
}

// Faces do not share vertices, because each corner needs the normal of its own face: 24 vertices
// and 36 indices for a cube of side 1.
MeshData cube() {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  constexpr std::array<Point, 6> kNormals{{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
  for (const Point& n : kNormals) {
    // `u` must not be parallel to the normal, or the cross product below would be zero; the faces
    // along y therefore use the x axis.
    const Point u = std::abs(n[1]) > 0.5f ? Point{1, 0, 0} : Point{0, 1, 0};
    const Point t = cross(n, u);
    const auto c = static_cast<std::uint32_t>(vertices.size());
    // The corners run counter-clockwise seen from outside, since `u` cross `t` gives `n`. For the
    // +z face the first corner is (1, -1, 1), halved to (0.5, -0.5, 0.5).
    for (const Point& corner : {sub(sub(n, u), t), sub(add(n, u), t), add(add(n, u), t), add(sub(n, u), t)}) {
      vertices.push_back({times(corner, 0.5f), n, {0, 0}});
    }
    indices.insert(indices.end(), {c, c + 1, c + 2, c, c + 2, c + 3});
  }
  return mesh_from_parts(std::move(vertices), std::move(indices));
}

// Three subdivisions give 20 x 64 = 1280 triangles on 642 shared vertices. Points of the unit
// sphere are halved to a radius of 0.5, and their directions serve as smooth normals.
MeshData sphere() {
  const PointMesh ico = icosphere(3);
  std::vector<Vertex> vertices;
  vertices.reserve(ico.points.size());
  for (const Point& p : ico.points) vertices.push_back({times(p, 0.5f), normalized(p), {0, 0}});
  std::vector<std::uint32_t> indices;
  indices.reserve(ico.triangles.size() * 3);
  for (const Triangle& t : ico.triangles) indices.insert(indices.end(), t.begin(), t.end());
  return mesh_from_parts(std::move(vertices), std::move(indices));
}

// The ring lies in the xz plane. Its outer radius is 0.34 + 0.16 = 0.5, the hole has a radius of
// 0.18, and the tube reaches 0.16 above and below.
MeshData torus() {
  constexpr std::uint32_t kRings = 64;
  constexpr std::uint32_t kSides = 24;
  constexpr float kRing = 0.34f;
  constexpr float kTube = 0.16f;
  constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
  std::vector<Vertex> vertices;
  // Both loops include their end value, so the seam has its own vertices and the index loop need
  // not wrap around. This makes 65 x 25 = 1625 vertices.
  for (std::uint32_t j = 0; j <= kRings; ++j) {
    const float theta = static_cast<float>(j) / kRings * kTau;
    for (std::uint32_t l = 0; l <= kSides; ++l) {
      const float phi = static_cast<float>(l) / kSides * kTau;
      const Point normal{std::cos(theta) * std::cos(phi), std::sin(phi), std::sin(theta) * std::cos(phi)};
      const Point position{kRing * std::cos(theta) + kTube * normal[0], kTube * normal[1],
                           kRing * std::sin(theta) + kTube * normal[2]};
      vertices.push_back({position, normal, {0, 0}});
    }
  }
  constexpr std::uint32_t kStride = kSides + 1;
  std::vector<std::uint32_t> indices;
  for (std::uint32_t j = 0; j < kRings; ++j) {
    for (std::uint32_t l = 0; l < kSides; ++l) {
      // `h + 1` is the next side on the same ring and `h + kStride` the same side on the next
      // ring. The index loops stop one short, so both neighbours exist.
      const std::uint32_t h = kStride * j + l;
      indices.insert(indices.end(), {h, h + kStride, h + 1, h + 1, h + kStride, h + kStride + 1});
    }
  }
  return mesh_from_parts(std::move(vertices), std::move(indices));
}

MeshData tetra() {
  // Equal to 0.5 divided by the square root of 3, which puts the four corners at a distance of 0.5
  // from the origin.
  constexpr float s = 0.28867513f;
  const std::array<Point, 4> points{{{s, s, s}, {-s, -s, s}, {-s, s, -s}, {s, -s, -s}}};
  const std::array<Triangle, 4> triangles{{{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}}};
  return flat_mesh(points, triangles, 1.0f);
}

}  // namespace

MeshData mesh_from_parts(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) {
  MeshData mesh;
  // The count is read before the indices are moved away; the single part covers all of them from
  // index 0 with no vertex offset.
  const auto count = static_cast<std::uint32_t>(indices.size());
  mesh.vertices = std::move(vertices);
  mesh.indices = std::move(indices);
  mesh.parts.push_back({Material{}, 0, count, 0});
  mesh.placement = {{0, 0, 0}, 0.0f};
  return mesh;
}

// Corners are copied per triangle so that a face has one constant normal: the 20 triangles of the
// ico become 60 vertices. The normal points to the side from which a, b, c run counter-clockwise.
MeshData flat_mesh(std::span<const Point> points, std::span<const Triangle> triangles, float scale) {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  for (const Triangle& t : triangles) {
    const Point a = times(points[t[0]], scale);
    const Point b = times(points[t[1]], scale);
    const Point c = times(points[t[2]], scale);
    const Point normal = normalized(cross(sub(b, a), sub(c, a)));
    for (const Point& p : {a, b, c}) {
      // The index is the size before the vertex is added, so this line must stay ahead of the
      // push.
      indices.push_back(static_cast<std::uint32_t>(vertices.size()));
      vertices.push_back({p, normal, {0, 0}});
    }
  }
  return mesh_from_parts(std::move(vertices), std::move(indices));
}

// Starts from an icosahedron and splits each triangle into four per step. Vertices grow from 12 to
// 42, 162 and 642; zero steps return the plain solid.
PointMesh icosphere(std::uint32_t subdivisions) {
  // The squares of `a` and `b` add up to 1 within rounding, so the starting corners already lie on
  // the unit sphere.
  constexpr float a = 0.525731f;
  constexpr float b = 0.850651f;
  PointMesh mesh{{{-a, b, 0},
                  {a, b, 0},
                  {-a, -b, 0},
                  {a, -b, 0},
                  {0, -a, b},
                  {0, a, b},
                  {0, -a, -b},
                  {0, a, -b},
                  {b, 0, -a},
                  {b, 0, a},
                  {-b, 0, -a},
                  {-b, 0, a}},
                 {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                  {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                  {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}}};
  for (std::uint32_t step = 0; step < subdivisions; ++step) {
    // Neighbouring triangles ask for the same edge, and this map gives both the same vertex, so no
    // duplicates appear. It lasts for one step, as the next one splits new edges.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;
    auto midpoint = [&](std::uint32_t p, std::uint32_t q) {
      // Sorting the ends makes the edge from 5 to 2 the same key as the edge from 2 to 5.
      const auto edge = std::minmax(p, q);
      if (auto found = midpoints.find(edge); found != midpoints.end()) return found->second;
      const auto index = static_cast<std::uint32_t>(mesh.points.size());
      // The middle of a chord lies inside the sphere, so it is pushed out to length 1.
      mesh.points.push_back(normalized(times(add(mesh.points[p], mesh.points[q]), 0.5f)));
      midpoints.emplace(edge, index);
      return index;
    };
    std::vector<Triangle> finer;
    finer.reserve(mesh.triangles.size() * 4);
    for (const auto [p, q, r] : mesh.triangles) {
      const std::uint32_t pq = midpoint(p, q);
      const std::uint32_t qr = midpoint(q, r);
      const std::uint32_t rp = midpoint(r, p);
      // Three corner triangles and the middle one, all keeping the corner order of the triangle
      // they replace.
      finer.insert(finer.end(), {{p, pq, rp}, {q, qr, pq}, {r, rp, qr}, {pq, qr, rp}});
    }
    mesh.triangles = std::move(finer);
  }
  return mesh;
}

std::vector<std::pair<std::string, MeshData>> builtin_meshes() {
  const PointMesh ico = icosphere(0);
  std::vector<std::pair<std::string, MeshData>> list;
  list.emplace_back("cube", cube());
  list.emplace_back("sphere", sphere());
  list.emplace_back("ico", flat_mesh(ico.points, ico.triangles, 0.5f));
  list.emplace_back("torus", torus());
  list.emplace_back("tetra", tetra());
  return list;
}

// Returns the position in the `builtin_meshes` list, so `torus` gives 3. The name must match
// exactly, including case; otherwise there is no value.
std::optional<std::size_t> builtin_mesh(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kNames{"cube", "sphere", "ico", "torus", "tetra"};
  const auto found = std::ranges::find(kNames, name);
  if (found == kNames.end()) return std::nullopt;
  return static_cast<std::size_t>(found - kNames.begin());
}

}  // namespace render::models
