#pragma once
// Face meshes cut into rigid pieces for the face deformers (explode,
// shatter and the like): each piece is a block of a fixed grid of model
// space, 22 cells to a unit and mirrored across x = 0 so that the shaders
// find the piece of any point and mirror pieces share their random values.
// Each piece gets its own vertices and side walls along its borders, and
// every vertex its piece record (render/detail/models/meshes.hpp's FractureVert).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/detail/models/meshes.hpp"

namespace render::models::deform {

inline constexpr float kCellsPerUnit = 22.0f;

// The grid block of a triangle: floor(|m.x| x 22), floor(m.y x 22) and
// floor(m.z x 22) of its centroid m, saturated to 32 bits (NaN gives 0),
// and the side of x = 0 (-1 when m.x < 0, else 1).
struct DeformCell {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  std::int32_t cz = 0;
  std::int32_t side = 1;
  friend bool operator==(const DeformCell&, const DeformCell&) = default;
};

using Triangle = std::array<std::uint64_t, 3>;

// One cell per triangle; every index must be below vertices.size().
std::vector<DeformCell> deform_items(std::span<const Triangle> triangles, std::span<const models::Vertex> vertices);

// The block's centre, its x on the cell's side.
std::array<float, 3> cell_site(const DeformCell& cell);

// Rewrites an unskinned mesh with vertices into pieces: per part, each
// vertex copied once for each piece its triangles fall in (kind 1), and four
// wall vertices (kinds 2 and 3, with the wall's side normal) and six indices
// for each edge no other triangle of its piece and part shares; every part
// then starts at base vertex 0. A skinned or empty mesh, or one whose parts
// reach outside its index or vertex list, is left unchanged.
void build_deform_mesh(models::MeshData& mesh);

}  // namespace render::models::deform
