#pragma once
// Skinned glTF models: the mesh of the nodes that carry the skin, normalised
// into the unit sphere at the origin, with the skeleton, its clips and the
// per-vertex joint weights the skinning pass reads.
#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "render/detail/anim/anim.hpp"
#include "render/detail/models/meshes.hpp"

namespace tinygltf {
class Model;
struct Animation;
}  // namespace tinygltf

namespace render::models {

// Fills `mesh` (which holds the document's images) with the skinned nodes'
// vertices, indices and parts, the rest pose's centre and radius, and the
// skin; the vertices are those of the rest pose moved into the unit sphere,
// the node transforms of the meshes not applied. Errors read
// "{path}: {message}".
std::expected<void, std::string> load_skinned_model(std::string_view path, const tinygltf::Model& model,
                                                    models::MeshData& mesh);

// Animation `index` of the document as a clip: its readable translation,
// rotation and scale channels in order (morph weights are left out), named
// after the animation or "clip{index}".
anim::Clip read_clip(const tinygltf::Model& model, const tinygltf::Animation& animation, std::size_t index);

// One vertex skinned on the processor by the joint matrices: the weighted
// sum of its four joints' matrices (a joint past the list counts as the
// identity), summed slot by slot in order as the skinning pass sums them.
// Returns the position and the unit (or zero) normal.
std::pair<anim::Vec3, anim::Vec3> skin_vertex(const anim::SkinVert& vertex, std::span<const anim::Mat4> joints);

}  // namespace render::models
