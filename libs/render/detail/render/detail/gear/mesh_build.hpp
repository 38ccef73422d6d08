#pragma once
// Geometry helpers shared by the gear and scene model loaders.
#include <cstdint>
#include <span>
#include <vector>

#include "render/detail/gear/parts.hpp"

namespace render::gear {

// Area-weighted vertex normals; every index must be below positions.size(),
// and an incomplete last triple is ignored. A position no triangle uses, or
// whose sum has zero or no finite length, gets `fallback`: (0, 0, 0) for gear
// models, (0, 1, 0) for scene models.
std::vector<Vec3> vertex_normals(std::span<const Vec3> positions, std::span<const std::uint32_t> indices,
                                 const Vec3& fallback = {});

// One vertex per position, stopping at the shorter of positions and uvs.
void append_vertices(std::vector<GearVertex>& out, std::span<const Vec3> positions, std::span<const Vec3> normals,
                     std::span<const std::array<float, 2>> uvs);

// The complete triangles of `indices` in islands joined through shared
// positions (welded at 0.00001), in the order of their first triangles, when
// the part breaks into shards or glows with a tiled or moving surface; then
// capped (render/detail/gear/island_cap.hpp) under the label "node {node name}".
// Otherwise, or when an index is not below positions.size(), the whole list
// as one island. The cap's warning goes to `once_log`.
std::vector<std::vector<std::uint32_t>> split_islands(const PartMeta& part, std::span<const Vec3> positions,
                                                      std::span<const std::uint32_t> indices, const OnceLog& once_log);

}  // namespace render::gear
