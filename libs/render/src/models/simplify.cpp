/*
 * Reduces triangle counts and reorders triangles for the GPU's vertex cache. simplify_mesh hands
 * each part to a caller-supplied simplifier, joins the results into one new index list and then
 * drops the vertices nothing refers to. simplify_part wraps meshoptimizer for one index list.
 * optimize_parts_vertex_cache only reorders, inside the existing part ranges. Both mesh-wide
 * functions first turn a part's indices into absolute ones with based_range.
 */
#include "render/detail/models/simplify.hpp"

#include <cmath>
#include <limits>
#include <meshoptimizer.h>

namespace render::models {
namespace {

std::uint64_t saturating_floor(double value) {
  // Written as a negated test so that NaN, as well as zero and negative values, gives 0.
  if (!(value > 0.0)) return 0;
  // The 64-bit maximum rounds up to 2^64 as a double, and converting that back would be undefined,
  // so equality has to saturate too.
  if (value >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(std::floor(value));
}

std::vector<std::uint32_t> cache_order(std::span<const std::uint32_t> indices, std::size_t vertex_count) {
  std::vector<std::uint32_t> out(indices.size());
  meshopt_optimizeVertexCache(out.data(), indices.data(), indices.size(), vertex_count);
  return out;
}

std::vector<std::uint32_t> based_range(const MeshData& mesh, const Part& part) {
  std::vector<std::uint32_t> out(mesh.indices.begin() + part.first_index,
                                 mesh.indices.begin() + part.first_index + part.index_count);
  // A negative base_vertex works through unsigned wrap-around: index 10 with base -4 gives 6.
  for (std::uint32_t& index : out) index += static_cast<std::uint32_t>(part.base_vertex);
  return out;
}

}  // namespace

// meshoptimizer 0.18 has no attribute weights nor an absolute-error option:
// positions alone are simplified, with the error limit scaled to the mesh's
// size and the reported error scaled back to its units.
SimplifiedPart simplify_part(std::span<const std::uint32_t> indices, std::span<const std::array<float, 3>> positions,
                             std::size_t target_indices, float error_limit) {
  if (indices.empty() || positions.empty()) return {};
  const float scale = meshopt_simplifyScale(positions.data()->data(), positions.size(), sizeof(positions[0]));
  // meshoptimizer takes the limit as a fraction of the mesh's extent: a limit of 0.5 on a scale of
  // 20 becomes 0.025. A zero scale, where all positions coincide, skips the division.
  const float relative_limit = scale > 0.0f ? error_limit / scale : error_limit;
  SimplifiedPart out;
  // meshopt_simplify needs room for the full input count, not just the target, so the buffer
  // starts at that size and shrinks to the returned count.
  out.indices.resize(indices.size());
  float relative_error = 0.0f;
  out.indices.resize(meshopt_simplify(out.indices.data(), indices.data(), indices.size(),
                                      positions.data()->data(), positions.size(), sizeof(positions[0]),
                                      target_indices, relative_limit, 0, &relative_error));
  out.error = relative_error * scale;
  return out;
}

float simplify_mesh(MeshData& mesh, std::uint64_t target, float error_limit, const PartSimplifier& simplifier) {
  std::vector<std::array<float, 3>> positions;
  positions.reserve(mesh.vertices.size());
  for (const Vertex& vertex : mesh.vertices) positions.push_back(vertex.position);
  const std::uint64_t total = mesh.indices.size() / 3;
  // The target counts triangles for the whole mesh and is shared out by one ratio. With 1000
  // triangles and a target of 250 the ratio is 0.25, so a part of 301 triangles gets floor(75.25)
  // = 75 triangles, or 225 indices. The max with 1 avoids dividing by zero on an empty mesh.
  const double ratio = static_cast<double>(target) / static_cast<double>(std::max<std::uint64_t>(total, 1));
  std::vector<std::uint32_t> indices;
  std::vector<Part> parts;
  float error = 0.0f;
  for (const Part& part : mesh.parts) {
    const std::vector<std::uint32_t> range = based_range(mesh, part);
    const std::uint64_t part_target = saturating_floor(static_cast<double>(part.index_count / 3) * ratio);
    // The limit is tested before multiplying, because part_target * 3 could otherwise wrap to a
    // small number.
    const std::size_t target_indices =
        part_target > std::numeric_limits<std::size_t>::max() / 3 ? std::numeric_limits<std::size_t>::max()
                                                                  : static_cast<std::size_t>(part_target * 3);
    SimplifiedPart kept = simplifier(range, positions, target_indices, error_limit);
    // The returned error is the largest of any part, not a sum, and NaN results are left out.
    if (!std::isnan(kept.error)) error = std::max(error, kept.error);
    kept.indices = cache_order(kept.indices, positions.size());
    Part rebuilt = part;
    rebuilt.first_index = static_cast<std::uint32_t>(indices.size());
    rebuilt.index_count = static_cast<std::uint32_t>(kept.indices.size());
    // The kept indices are already absolute, so the old base must not be added again. A part that
    // loses all its triangles still gets an entry, which keeps part order and count unchanged.
    rebuilt.base_vertex = 0;
    parts.push_back(rebuilt);
    indices.insert(indices.end(), kept.indices.begin(), kept.indices.end());
  }
  // Compaction in first-use order: later draws read vertices nearly in sequence.
  constexpr std::uint32_t kUnseen = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> renumber(mesh.vertices.size(), kUnseen);
  std::vector<Vertex> vertices;
  for (std::uint32_t& index : indices) {
    // The first use of a vertex gives it the next free number. Indices 7, 3, 7 become 0, 1, 0, and
    // the new vertex list holds old vertices 7 and 3.
    if (renumber[index] == kUnseen) {
      renumber[index] = static_cast<std::uint32_t>(vertices.size());
      vertices.push_back(mesh.vertices[index]);
    }
    index = renumber[index];
  }
  mesh.vertices = std::move(vertices);
  mesh.indices = std::move(indices);
  mesh.parts = std::move(parts);
  return error;
}

void optimize_parts_vertex_cache(MeshData& mesh) {
  for (const Part& part : mesh.parts) {
    if (part.index_count == 0) continue;
    const std::vector<std::uint32_t> range = cache_order(based_range(mesh, part), mesh.vertices.size());
    for (std::size_t i = 0; i < range.size(); ++i) {
      // Subtracting the base undoes what based_range added, so base_vertex stays valid. Reordering
      // keeps the index count, so the result fits the part's own range exactly.
      mesh.indices[part.first_index + i] = range[i] - static_cast<std::uint32_t>(part.base_vertex);
    }
  }
}

}  // namespace render::models
