/*
 * Cuts an unskinned mesh into pieces along a grid, giving each piece its own vertices and adding
 * wall quads along its open edges. The index ranges of all parts are checked first, then one
 * builder rebuilds the parts in order into shared new lists, and only at the end do these replace
 * the mesh's own. Until then the builder reads the mesh's old vertices through a span, so the mesh
 * must not change in between. The fracture list runs parallel to the new vertex list, one entry
 * for each vertex.
 */
#include "render/detail/models/deform_mesh.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <unordered_map>

#include "base/numeric.hpp"
#include "base/panic.hpp"

namespace render::models::deform {
namespace {

using models::FractureVert;
using models::MeshData;
using models::Vertex;
using Vec = std::array<float, 3>;

Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The unit vector along `v`; zero when it has no direction.
Vec normalised(const Vec& v) {
  const float length = std::hypot(v[0], v[1], v[2]);
  // Written as a negation so that a NaN length also yields the zero vector.
  if (!(length > 0.0f) || !std::isfinite(length)) return {};
  return {v[0] / length, v[1] / length, v[2] / length};
}

std::int32_t cell_of(float coordinate) {
  // Floor keeps the cells on both sides of zero apart: a scaled -0.2 falls in cell -1 and 0.2 in
  // cell 0, where truncation would put both in 0. The cast saturates, so a huge coordinate lands
  // in the outermost cell.
  return base::saturate_cast<std::int32_t>(std::floor(coordinate * kCellsPerUnit));
}

// Fowler-Noll-Vo over the words of a key.
template <typename... Words>
std::size_t hash_words(Words... words) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  ((h = (h ^ static_cast<std::uint64_t>(words)) * 0x100000001b3ull), ...);
  return static_cast<std::size_t>(h);
}

// An input vertex within one piece.
struct VertexKey {
  // The same input vertex used in two cells makes two keys, and so two output vertices.
  std::uint64_t vertex = 0;
  DeformCell cell;
  friend bool operator==(const VertexKey&, const VertexKey&) = default;
};
struct VertexKeyHash {
  std::size_t operator()(const VertexKey& k) const {
    return hash_words(k.vertex, static_cast<std::uint32_t>(k.cell.cx), static_cast<std::uint32_t>(k.cell.cy),
                      static_cast<std::uint32_t>(k.cell.cz), static_cast<std::uint32_t>(k.cell.side));
  }
};

// An edge of input vertices (smaller first) within one piece.
struct EdgeKey {
  DeformCell cell;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const EdgeKey&, const EdgeKey&) = default;
};
struct EdgeKeyHash {
  std::size_t operator()(const EdgeKey& k) const {
    return hash_words(static_cast<std::uint32_t>(k.cell.cx), static_cast<std::uint32_t>(k.cell.cy),
                      static_cast<std::uint32_t>(k.cell.cz), static_cast<std::uint32_t>(k.cell.side), k.low, k.high);
  }
};

EdgeKey edge_key(const DeformCell& cell, std::uint64_t a, std::uint64_t b) {
  // Neighbouring triangles usually walk their shared edge in opposite directions; sorting the ends
  // gives 5 to 2 and 2 to 5 the same key.
  return {cell, std::min(a, b), std::max(a, b)};
}

// Each part's complete triangles with its base vertex added (in 64 bits);
// none when a part's range leaves the index list or an index the vertices.
std::optional<std::vector<std::vector<Triangle>>> part_triangles(const MeshData& mesh) {
  std::vector<std::vector<Triangle>> parts;
  for (const models::Part& part : mesh.parts) {
    const std::uint64_t first = part.first_index;
    if (first + part.index_count > mesh.indices.size()) return std::nullopt;
    // A part without triangles still gets its empty list, as the caller pairs lists and parts by
    // position.
    std::vector<Triangle>& triangles = parts.emplace_back();
    triangles.reserve(part.index_count / 3);
    for (std::uint64_t t = 0; t < part.index_count / 3; ++t) {
      Triangle& triangle = triangles.emplace_back();
      for (std::size_t k = 0; k < 3; ++k) {
        const std::int64_t index =
            static_cast<std::int64_t>(mesh.indices[first + 3 * t + k]) + static_cast<std::int64_t>(part.base_vertex);
        // The sum is signed so that one below zero is caught here, before the cast to unsigned.
        if (index < 0 || static_cast<std::uint64_t>(index) >= mesh.vertices.size()) return std::nullopt;
        triangle[k] = static_cast<std::uint64_t>(index);
      }
    }
  }
  return parts;
}

// The new lists the parts are rebuilt into, one part at a time.
class PieceBuilder {
 public:
  explicit PieceBuilder(const MeshData& mesh) : source_(mesh.vertices) {
    const std::size_t vertex_room = source_.size() + source_.size() / 4;
    vertices_.reserve(vertex_room);
    fracture_.reserve(vertex_room);
    indices_.reserve(mesh.indices.size() + mesh.indices.size() / 2);
  }

  // Works in two passes: the first writes the surface and counts the edges, the second adds the
  // walls, which needs the finished counts. The part comes in by value, so its other fields carry
  // over unchanged.
  models::Part rebuild(models::Part part, std::span<const Triangle> triangles) {
    const std::vector<DeformCell> cells = deform_items(triangles, source_);
    const auto first = static_cast<std::uint32_t>(indices_.size());
    // Both maps live for one part only, so parts share no vertices, and an edge where two parts
    // meet counts as open in each.
    std::unordered_map<VertexKey, std::uint32_t, VertexKeyHash> skin_vertex;
    std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> edge_count;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
      const Triangle& tri = triangles[t];
      for (std::size_t k = 0; k < 3; ++k) {
        const auto [at, fresh] =
            skin_vertex.try_emplace({tri[k], cells[t]}, static_cast<std::uint32_t>(vertices_.size()));
        // The number just entered is the list's size before this append, so the vertex must be
        // added at once for the number to point at it.
        if (fresh) append(tri[k], cells[t], 1.0f, {});
        indices_.push_back(at->second);
      }
      for (std::size_t k = 0; k < 3; ++k) ++edge_count[edge_key(cells[t], tri[k], tri[(k + 1) % 3])];
    }
    for (std::size_t t = 0; t < triangles.size(); ++t) {
      const Triangle& tri = triangles[t];
      const Vec normal =
          normalised(cross(minus(position(tri[1]), position(tri[0])), minus(position(tri[2]), position(tri[0]))));
      for (std::size_t k = 0; k < 3; ++k) {
        const std::uint64_t here = tri[k];
        const std::uint64_t next = tri[(k + 1) % 3];
        // A count of one marks the rim of a piece. Two triangles sharing an edge in one cell count
        // it twice and get no wall; in different cells each has its own key with count one, so
        // both pieces get a wall there.
        if (edge_count.at(edge_key(cells[t], here, next)) != 1) continue;
        // Edge times face normal lies in the triangle's plane and points away from its third
        // corner, whichever way the triangle is wound. A triangle without area gives zero.
        const Vec side = normalised(cross(minus(position(next), position(here)), normal));
        const auto w = static_cast<std::uint32_t>(vertices_.size());
        // The four vertices repeat two source positions, so the quad has no area as stored; only
        // kinds 2 and 3 tell its two rims apart.
        append(here, cells[t], 2.0f, side);
        append(next, cells[t], 2.0f, side);
        append(here, cells[t], 3.0f, side);
        append(next, cells[t], 3.0f, side);
        indices_.insert(indices_.end(), {w, w + 2, w + 1, w + 1, w + 2, w + 3});
      }
    }
    part.first_index = first;
    part.index_count = static_cast<std::uint32_t>(indices_.size() - first);
    // The new indices already count from the start of the shared vertex list.
    part.base_vertex = 0;
    return part;
  }

  void store(MeshData& mesh, std::vector<models::Part> parts) {
    // This overwrites the vertices that the source span looks at, so no rebuild may follow.
    mesh.vertices = std::move(vertices_);
    mesh.indices = std::move(indices_);
    mesh.parts = std::move(parts);
    mesh.fracture = std::move(fracture_);
  }

 private:
  const Vec& position(std::uint64_t vertex) const { return source_[vertex].position; }

  void append(std::uint64_t vertex, const DeformCell& cell, float kind, const Vec& side) {
    // Both lists grow here and nowhere else, which keeps entry i of one belonging to entry i of
    // the other.
    vertices_.push_back(source_[vertex]);
    const Vec site = cell_site(cell);
    fracture_.push_back({{site[0], site[1], site[2], kind}, {side[0], side[1], side[2], 0.0f}});
  }

  std::span<const Vertex> source_;
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<FractureVert> fracture_;
};

}  // namespace

// A triangle goes whole to the cell of its centroid and is never cut. The grid is mirrored about x
// = 0: centroids at x = 0.3 and -0.3 get the same cx, with side 1 and -1.
std::vector<DeformCell> deform_items(std::span<const Triangle> triangles, std::span<const Vertex> vertices) {
  std::vector<DeformCell> cells;
  cells.reserve(triangles.size());
  for (const Triangle& tri : triangles) {
    Vec sum{};
    for (const std::uint64_t index : tri) {
      // For the builder this cannot happen, as the part check has already refused such indices.
      if (index >= vertices.size()) base::panic("deformation cells: vertex index outside the vertex list");
      for (std::size_t i = 0; i < 3; ++i) sum[i] += vertices[index].position[i];
    }
    const Vec m{sum[0] / 3.0f, sum[1] / 3.0f, sum[2] / 3.0f};
    cells.push_back({cell_of(std::abs(m[0])), cell_of(m[1]), cell_of(m[2]), m[0] < 0.0f ? -1 : 1});
  }
  return cells;
}

std::array<float, 3> cell_site(const DeformCell& cell) {
  const auto centre = [](std::int32_t c) { return (static_cast<float>(c) + 0.5f) / kCellsPerUnit; };
  // Undoes the mirroring: cx = 2 with side -1 gives x = -2.5 / kCellsPerUnit.
  return {centre(cell.cx) * static_cast<float>(cell.side), centre(cell.cy), centre(cell.cz)};
}

void build_deform_mesh(MeshData& mesh) {
  // Here and on a bad index range the mesh is left exactly as it was.
  if (mesh.skin != nullptr || mesh.vertices.empty()) return;
  const auto triangles = part_triangles(mesh);
  if (!triangles) return;
  PieceBuilder builder(mesh);
  std::vector<models::Part> parts;
  parts.reserve(mesh.parts.size());
  for (std::size_t p = 0; p < mesh.parts.size(); ++p) parts.push_back(builder.rebuild(mesh.parts[p], (*triangles)[p]));
  builder.store(mesh, std::move(parts));
}

}  // namespace render::models::deform
