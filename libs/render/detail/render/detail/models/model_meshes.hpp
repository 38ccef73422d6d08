#pragma once
// Reading a glTF or GLB model into the one mesh the renderer uploads: every
// node transform baked into a single vertex list, one 32-bit index list, a
// draw range per piece with its material, the decoded images, the centre
// and radius, and the pieces' metadata for the gear drawing. A file with a
// skin goes to the skinned loader (render/detail/models/skinned_model.hpp) instead. Plain
// functions without shared state: they run on the renderer's loader threads.
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "render/detail/frame/math.hpp"
#include "render/detail/gear/parts.hpp"
#include "render/detail/models/meshes.hpp"

namespace tinygltf {
class Model;
}

namespace render::models {

// The model at `path` (relative URIs resolve against its folder). Errors
// read "{path}: {reason}": the opening's, the skinned loader's, or
// "{path}: no triangle meshes" when no primitive gives a triangle. Refused
// surface values and capped islands are warned of in `once_log`.
std::expected<models::MeshData, std::string> load_model_meshes(const std::filesystem::path& path,
                                                               const OnceLog& once_log);

// Appends the triangle primitives of node `node` and of the nodes beneath it
// under `parent`, depth first, a node's own mesh before its children, with
// one piece record per draw range. A child that is already on the path from
// `node` (a looping graph) is skipped; the walk keeps its own stack, so no
// depth of nesting exhausts the thread's. Primitives that are not triangle
// lists, lack readable positions, name a vertex outside them or have fewer
// normals than positions are skipped. Warnings go to `once_log`.
void append_node_meshes(const tinygltf::Model& model, std::size_t node, const frame::math::Mat4& parent,
                        models::MeshData& out, std::vector<gear::PartMeta>& metas, const OnceLog& once_log);

// The centre of the vertices' box and the largest distance from it (NaN
// ignored), at least 1e-6.
models::Placement mesh_bounds(std::span<const models::Vertex> vertices);

struct Anchor {
  frame::math::Vec3 center;
  frame::math::Vec3 facing;  // unit length
};
// Where one draw range sits and which way it faces: its area-weighted
// centroid and summed normal (later normals turned to agree with the first),
// or, when every triangle is degenerate, the mean of its indexed vertices
// facing up. An index outside the vertices reads as the origin.
Anchor piece_anchor(std::span<const models::Vertex> vertices, std::int32_t base_vertex,
                    std::span<const std::uint32_t> indices);

}  // namespace render::models
