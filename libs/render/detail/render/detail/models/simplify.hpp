#pragma once
// Detail reduction of large meshes and vertex-cache ordering of their
// parts, in place, on meshoptimizer. Pure; normally run on a loader thread.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "render/detail/models/meshes.hpp"

namespace render::models {

struct SimplifiedPart {
  std::vector<std::uint32_t> indices;
  float error = 0.0f;  // in the mesh's own units
};
// Reduces one part (indices over all `positions`) towards `target_indices`
// while its error stays within `error_limit`.
using PartSimplifier = std::function<SimplifiedPart(std::span<const std::uint32_t> indices,
                                                    std::span<const std::array<float, 3>> positions,
                                                    std::size_t target_indices, float error_limit)>;
SimplifiedPart simplify_part(std::span<const std::uint32_t> indices, std::span<const std::array<float, 3>> positions,
                             std::size_t target_indices, float error_limit);

// Reduces every part by the same share so the mesh holds about `target`
// triangles, drops the vertices no index uses and sets every base vertex
// to 0. Returns the largest error of all parts (0 when nothing changed).
float simplify_mesh(MeshData& mesh, std::uint64_t target, float error_limit,
                    const PartSimplifier& simplifier = simplify_part);

// Reorders each part's triangles for the vertex cache; ranges, vertices and
// parts stay as they are.
void optimize_parts_vertex_cache(MeshData& mesh);

}  // namespace render::models
