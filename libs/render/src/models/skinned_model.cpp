// Loading a skinned glTF model: its skeleton, clips and skinned vertices.
#include "render/detail/models/skinned_model.hpp"

#include <fmt/format.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <optional>

#include "render/detail/gear/accessors.hpp"
#include "render/detail/gear/mesh_build.hpp"
#include "render/detail/models/gltf_node.hpp"
#include "render/detail/models/model_meshes.hpp"
#include "render/detail/models/part_material.hpp"

namespace render::models {
namespace {

namespace math = frame::math;
namespace accessors = gear::accessors;
using anim::Mat4;
using anim::Vec3;

using Failure = std::unexpected<std::string>;

// The node's rest transform, its rotation made unit length.
anim::NodeTransform rest_of(const tinygltf::Node& node) {
  anim::NodeTransform rest = node_trs(node);
  // A matrix replaces the separate translation, rotation and scale entirely. It is split into
  // those parts because the skeleton stores rest poses in that form.
  if (const auto matrix = node_matrix(node)) {
    const math::Decomposed parts = math::decompose(*matrix);
    rest = {parts.rotation, parts.translation, parts.scale};
  }
  rest.rotation = math::normalize(rest.rotation);
  return rest;
}

// Depth first from the parentless nodes in index order, children in their
// order. A node enters once: a loop below a root ends where it closes, and
// nodes only reachable through a loop stay out.
std::vector<std::size_t> order_of(const tinygltf::Model& model, const std::vector<std::optional<std::size_t>>& parents) {
  std::vector<std::size_t> order, stack;
  std::vector<bool> placed(model.nodes.size(), false);
  // Pushed from the highest index down, so the lowest root is popped first. With roots 0 and 3 the
  // whole subtree of 0 is ordered before 3.
  for (std::size_t i = parents.size(); i-- > 0;)
    if (!parents[i]) stack.push_back(i);
  while (!stack.empty()) {
    const std::size_t node = stack.back();
    stack.pop_back();
    // A node can be pushed more than once before it is placed, so the test when pushing is not
    // enough on its own.
    if (placed[node]) continue;
    placed[node] = true;
    order.push_back(node);
    const std::vector<int>& children = model.nodes[node].children;
    for (auto child = children.rbegin(); child != children.rend(); ++child)
      if (!placed[static_cast<std::size_t>(*child)]) stack.push_back(static_cast<std::size_t>(*child));
  }
  return order;
}

// Covers every node of the model, not just the skin's joints, so names, rest and parents all share
// the node index.
anim::Skeleton skeleton_of(const tinygltf::Model& model) {
  anim::Skeleton skeleton;
  skeleton.parents.resize(model.nodes.size());
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    skeleton.names.push_back(model.nodes[i].name);
    skeleton.rest.push_back(rest_of(model.nodes[i]));
    // Nodes that no one lists as a child keep an empty parent and become roots. If two nodes list
    // the same child, the later one wins.
    for (const int child : model.nodes[i].children) skeleton.parents[static_cast<std::size_t>(child)] = i;
  }
  // Has to follow the loop, since the roots are only known once all the parents are filled in.
  skeleton.order = order_of(model, skeleton.parents);
  return skeleton;
}

// What the primitives give before skinning.
struct Gathered {
  // Both lists grow together: entry k of uvs belongs to entry k of verts.
  std::vector<anim::SkinVert> verts;
  std::vector<std::array<float, 2>> uvs;
};

template <std::size_t N>
std::optional<std::vector<std::array<float, N>>> attribute(const tinygltf::Model& model,
                                                           const tinygltf::Primitive& primitive, const char* name) {
  const auto at = primitive.attributes.find(name);
  if (at == primitive.attributes.end()) return std::nullopt;
  return accessors::floats<N>(model, at->second, accessors::Integers::Normalised);
}

// Appends one primitive; an error fails the whole model.
std::expected<void, std::string> gather_primitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                                                  std::size_t joint_count, models::MeshData& mesh, Gathered& out) {
  const auto read = accessors::triangles(model, primitive);
  // A primitive that yields no triangles is skipped without an error. fill reports a failure only
  // if nothing at all was gathered.
  if (!read) return {};
  const auto& positions = read->positions;
  const auto& indices = read->indices;
  const std::size_t n = positions.size();
  std::vector<std::array<float, 3>> normals;
  const auto normal_at = primitive.attributes.find("NORMAL");
  if (auto given = normal_at == primitive.attributes.end() ? std::nullopt
                                                           : accessors::floats<3>(model, normal_at->second)) {
    for (const auto& v : *given) {
      // A zero-length normal stays zero here instead of turning into NaN.
      const Vec3 unit = math::normalize_or(math::vec3(v), {});
      normals.push_back({unit.x, unit.y, unit.z});
    }
  } else {
    // Reached both when NORMAL is absent and when its accessor cannot be read.
    normals = gear::vertex_normals(positions, indices, {0, 1, 0});
  }
  const auto uvs = attribute<2>(model, primitive, "TEXCOORD_0").value_or(std::vector<std::array<float, 2>>(n));
  const auto joints_at = primitive.attributes.find("JOINTS_0");
  const auto joints = (joints_at == primitive.attributes.end() ? std::nullopt
                                                               : accessors::joints(model, joints_at->second))
                          .value_or(std::vector<std::array<std::uint16_t, 4>>(n));
  // Missing joints default to index 0 and missing weights to 1, 0, 0, 0, so a primitive with
  // neither follows the skin's first joint rigidly.
  const auto weights =
      attribute<4>(model, primitive, "WEIGHTS_0").value_or(std::vector<std::array<float, 4>>(n, {1, 0, 0, 0}));
  // The loop below indexes all these lists with the same k. Checking here, before anything is
  // appended, also keeps this primitive from being half added for this reason.
  if (normals.size() != n || uvs.size() != n || joints.size() != n || weights.size() != n)
    return Failure("vertex attribute counts differ");

  // Must come before the vertices and indices are appended, as both offsets are the sizes so far.
  // If the first primitive had 24 vertices and 36 indices, the second starts at index 36 with base
  // vertex 24, and its indices stay local to the primitive.
  mesh.parts.push_back({part_material(model, primitive), static_cast<std::uint32_t>(mesh.indices.size()),
                        static_cast<std::uint32_t>(indices.size()), static_cast<std::int32_t>(out.verts.size())});
  for (std::size_t k = 0; k < n; ++k) {
    const auto& w = weights[k];
    const float sum = ((w[0] + w[1]) + w[2]) + w[3];
    anim::SkinVert vert;
    // Scales the weights to add up to 1: 2, 1, 1, 0 becomes 0.5, 0.25, 0.25, 0. A sum that is
    // zero, negative or NaN gives the first slot full weight.
    vert.weights = sum > 0.0f ? std::array<float, 4>{w[0] / sum, w[1] / sum, w[2] / sum, w[3] / sum}
                              : std::array<float, 4>{1, 0, 0, 0};
    for (std::size_t slot = 0; slot < 4; ++slot) {
      // Only slots with weight are checked. An out-of-range joint in an unweighted slot is kept,
      // as skin_vertex replaces it with the identity and multiplies it by 0.
      if (vert.weights[slot] > 0.0f && joints[k][slot] >= joint_count) return Failure("joint index out of range");
      vert.joints[slot] = joints[k][slot];
    }
    vert.position = positions[k];
    vert.normal = normals[k];
    out.verts.push_back(vert);
  }
  out.uvs.insert(out.uvs.end(), uvs.begin(), uvs.end());
  mesh.indices.insert(mesh.indices.end(), indices.begin(), indices.end());
  return {};
}

std::expected<std::vector<Mat4>, std::string> inverse_binds_of(const tinygltf::Model& model, const tinygltf::Skin& skin) {
  if (const auto read = accessors::floats<16>(model, skin.inverseBindMatrices)) {
    // Matrices pair with joints by position, so a different count cannot be matched up. With no
    // readable matrices each joint gets the identity instead.
    if (read->size() != skin.joints.size()) return Failure("inverse bind matrices do not match the joints");
    std::vector<Mat4> out;
    for (const auto& m : *read) out.push_back(math::from_columns(m));
    return out;
  }
  return std::vector<Mat4>(skin.joints.size(), math::kIdentity);
}

std::expected<void, std::string> fill(const tinygltf::Model& model, models::MeshData& mesh) {
  std::vector<std::size_t> skinned;
  for (std::size_t i = 0; i < model.nodes.size(); ++i)
    if (model.nodes[i].mesh >= 0 && model.nodes[i].skin >= 0) skinned.push_back(i);
  if (skinned.empty()) return Failure("skins but no skinned mesh node");
  const int skin_index = model.nodes[skinned.front()].skin;
  // The result holds one joint list and one set of inverse binds, so all skinned nodes must agree
  // on the skin.
  if (std::ranges::any_of(skinned, [&](std::size_t i) { return model.nodes[i].skin != skin_index; }))
    return Failure("more than one skin");
  const tinygltf::Skin& skin = model.skins[static_cast<std::size_t>(skin_index)];
  auto inverse_binds = inverse_binds_of(model, skin);
  if (!inverse_binds) return Failure(inverse_binds.error());

  Gathered gathered;
  // Only the node's mesh is used, not its transform: in glTF the joints alone place a skinned
  // mesh. A mesh used by two skinned nodes is added twice.
  for (const std::size_t node : skinned)
    for (const tinygltf::Primitive& primitive : model.meshes[static_cast<std::size_t>(model.nodes[node].mesh)].primitives)
      if (auto added = gather_primitive(model, primitive, skin.joints.size(), mesh, gathered); !added) return added;
  if (gathered.verts.empty()) return Failure("no skinned triangle meshes");

  auto data = std::make_shared<anim::SkinData>();
  anim::Skeleton& skeleton = data->skeleton;
  skeleton = skeleton_of(model);
  for (const tinygltf::Animation& animation : model.animations)
    skeleton.clips.push_back(read_clip(model, animation, skeleton.clips.size()));
  // JOINTS_0 values index this list, which in turn gives node indices. Its order must stay that of
  // the skin, to which the inverse binds and the vertex joints both refer.
  for (const int joint : skin.joints) skeleton.joints.push_back(static_cast<std::size_t>(joint));
  skeleton.inverse_binds = std::move(*inverse_binds);

  // Skinned once at rest for the bounds, then again moved into the unit sphere.
  const auto skin_all = [&] {
    // The lambda captures by reference, so its second call sees the new skeleton.root. It clears
    // mesh.vertices first, so the second pass replaces the first.
    std::vector<Mat4> joints;
    skeleton.joint_matrices(skeleton.rest, joints);
    mesh.vertices.clear();
    for (std::size_t k = 0; k < gathered.verts.size(); ++k) {
      const auto [position, normal] = skin_vertex(gathered.verts[k], joints);
      mesh.vertices.push_back({{position.x, position.y, position.z}, {normal.x, normal.y, normal.z}, gathered.uvs[k]});
    }
  };
  skin_all();
  mesh.placement = mesh_bounds(mesh.vertices);
  const auto& c = mesh.placement.center;
  const float r = mesh.placement.scale;
  // The right-hand factor acts first: move the centre to the origin, then divide by the radius.
  // With centre 3 and radius 4, a coordinate of 5 becomes (5 - 3) / 4 = 0.5. mesh.placement keeps
  // the centre and radius measured before this change.
  skeleton.root = math::compose({}, {}, {1 / r, 1 / r, 1 / r}) * math::compose({-c[0], -c[1], -c[2]}, {}, {1, 1, 1});
  skin_all();
  // Moved only now because both skinning passes read gathered.verts.
  data->verts = std::move(gathered.verts);
  mesh.skin = std::move(data);
  return {};
}

}  // namespace

std::expected<void, std::string> load_skinned_model(std::string_view path, const tinygltf::Model& model,
                                                    models::MeshData& mesh) {
  // Parts and indices of earlier primitives may already be in the mesh when a later one fails, so
  // a caller should not use the mesh after an error.
  if (auto filled = fill(model, mesh); !filled) return std::unexpected(fmt::format("{}: {}", path, filled.error()));
  return {};
}

// Linear blend skinning: the joint matrices are mixed by weight into one, which then moves both
// position and normal. The weights are expected to add up to 1, as gather_primitive leaves them.
std::pair<Vec3, Vec3> skin_vertex(const anim::SkinVert& vertex, std::span<const Mat4> joints) {
  Mat4 sum;  // zero
  for (std::size_t slot = 0; slot < 4; ++slot) {
    const Mat4& m = vertex.joints[slot] < joints.size() ? joints[vertex.joints[slot]] : math::kIdentity;
    for (std::size_t col = 0; col < 4; ++col)
      for (std::size_t row = 0; row < 4; ++row) sum.c[col][row] += m.c[col][row] * vertex.weights[slot];
  }
  const Vec3 position = math::transform_point(sum, math::vec3(vertex.position));
  // Blending and the root's scale both change the normal's length, so it is made unit length
  // again. A zero result stays zero.
  const Vec3 normal = math::normalize_or(math::transform_vector(sum, math::vec3(vertex.normal)), {});
  return {position, normal};
}

}  // namespace render::models
