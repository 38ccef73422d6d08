// Loading a static glTF model into one baked mesh.
#include "render/detail/models/model_meshes.hpp"

#include <fmt/format.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <optional>

#include "core/splitmix.hpp"
#include "render/detail/gear/accessors.hpp"
#include "render/detail/gear/mesh_build.hpp"
#include "render/detail/gear/model.hpp"
#include "render/detail/gear/piece_mesh.hpp"
#include "render/detail/models/gltf_node.hpp"
#include "render/detail/models/gltf_open.hpp"
#include "render/detail/models/part_material.hpp"
#include "render/detail/models/skinned_model.hpp"

namespace render::models {
namespace {

namespace math = frame::math;
namespace gear = gear;
using math::Mat4;

// The node's `matrix` when it has one, else translation · rotation · scale.
Mat4 local_transform(const tinygltf::Node& node) { return node_matrix(node).value_or(node_trs(node).matrix()); }

gear::Vec3 array_of(math::Vec3 v) { return {v.x, v.y, v.z}; }

// The seed of piece `i` of a primitive of node `node`.
std::uint64_t piece_seed(std::size_t node, std::size_t i) { return core::keyed_hash(core::keyed_hash(0xd15c, node), i); }

// Bakes one primitive into `out` in world space. Its vertices are appended once, and its islands
// become parts that share them through one base vertex. `metas` gains one entry per part in the
// same order, which load_model_meshes relies on when it pairs them by index.
void append_primitive(const tinygltf::Model& model, std::size_t node_index, const tinygltf::Primitive& primitive,
                      const Mat4& world, const std::array<math::Vec3, 3>& normal_matrix, models::MeshData& out,
                      std::vector<gear::PartMeta>& metas, const OnceLog& once_log) {
  auto read = gear::accessors::triangles(model, primitive);
  // Nothing has been appended yet, so a primitive that cannot be read as triangles is left out
  // without a trace in `out` or `metas`.
  if (!read) return;
  std::vector<gear::Vec3>& positions = read->positions;
  const std::vector<std::uint32_t>& indices = read->indices;
  const std::size_t n = positions.size();
  for (gear::Vec3& p : positions) p = array_of(math::transform_point(world, math::vec3(p)));

  std::vector<gear::Vec3> normals;
  const auto normal_at = primitive.attributes.find("NORMAL");
  // Normals from the file are in node space and need the normal matrix, since a non-uniform scale
  // would tilt them under the plain transform.
  if (auto given = normal_at == primitive.attributes.end() ? std::nullopt
                                                           : gear::accessors::floats<3>(model, normal_at->second)) {
    // Fewer normals than positions would leave indexed vertices unwritten.
    if (given->size() < n) return;
    normals.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
      normals.push_back(array_of(math::normalize_or(math::apply(normal_matrix, math::vec3((*given)[k])), {})));
  } else {
    // Computed from positions already moved to world space, so no matrix is applied.
    normals = gear::vertex_normals(positions, indices, {0, 1, 0});
  }
  const auto uv_at = primitive.attributes.find("TEXCOORD_0");
  const auto uvs = uv_at == primitive.attributes.end()
                       ? std::nullopt
                       : gear::accessors::floats<2>(model, uv_at->second, gear::accessors::Integers::Normalised);

  const gear::MaterialValues values = gear::read_material_values(model, primitive);
  const models::Material material = material_of(model, values, gltf_default_material());
  const tinygltf::Node& node = model.nodes[node_index];
  const gear::PartMeta meta =
      gear::build_mesh_part(node, node_index, model.meshes[static_cast<std::size_t>(node.mesh)], values, std::nullopt,
                            once_log);
  const auto pieces = gear::split_islands(meta, positions, indices, once_log);
  // Taken before this primitive's vertices are appended. The indices stay local to the primitive:
  // with 100 vertices already in `out`, index 5 means vertex 105.
  const auto base_vertex = static_cast<std::int32_t>(out.vertices.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    gear::PartMeta& piece = metas.emplace_back(meta);
    // A primitive in one piece keeps the seed from its meta. Split pieces get a seed from node
    // index and piece number alone, so loading the same file again gives the same seeds.
    if (pieces.size() > 1) piece.island_seed = piece_seed(node_index, i);
    // The part's first index is the size of the index list before the piece is added, so this has
    // to come before the insert.
    out.parts.push_back({material, static_cast<std::uint32_t>(out.indices.size()),
                         static_cast<std::uint32_t>(pieces[i].size()), base_vertex});
    out.indices.insert(out.indices.end(), pieces[i].begin(), pieces[i].end());
  }
  // Texture coordinates may be missing or fewer than the positions; the vertices left over get (0,
  // 0).
  for (std::size_t k = 0; k < n; ++k)
    out.vertices.push_back({positions[k], normals[k], uvs && k < uvs->size() ? (*uvs)[k] : std::array<float, 2>{}});
}

// The node walk with its own stack. `on_path` marks the nodes between the
// walk's root and the node being visited; it is empty again after a walk.
class NodeWalk {
 public:
  // Keeps references to the model, the outputs and the log, so they must outlive the walk object.
  NodeWalk(const tinygltf::Model& model, models::MeshData& out, std::vector<gear::PartMeta>& metas,
           const OnceLog& once_log)
      : model_(model), out_(out), metas_(metas), once_log_(once_log), on_path_(model.nodes.size(), false) {}

  // Visits depth first, parents before children: a root with children 1 and 2 gives root, 1, 2.
  // The root and the child indices are used as subscripts directly, so they must be in range;
  // check_nodes tests that for children.
  void walk(std::size_t root, const Mat4& parent) {
    enter(root, parent);
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      const std::vector<int>& children = model_.nodes[top.node].children;
      if (top.next_child == children.size()) {
        // Clearing the flag on the way out lets a node reached through two parents be added under
        // both; only a child that is its own ancestor is skipped.
        on_path_[top.node] = false;
        stack_.pop_back();
        continue;
      }
      // The counter moves on before enter() is called, because the push there can reallocate the
      // stack and leave `top` dangling.
      const auto child = static_cast<std::size_t>(children[top.next_child++]);
      if (!on_path_[child]) enter(child, top.world);  // may move `top`
    }
  }

 private:
  struct Frame {
    std::size_t node;
    Mat4 world;
    std::size_t next_child = 0;
  };

  // Appends the node's own mesh and makes it the top of the stack.
  void enter(std::size_t node_index, const Mat4& parent) {
    const tinygltf::Node& node = model_.nodes[node_index];
    const Mat4 world = parent * local_transform(node);
    if (node.mesh >= 0) {
      // Computed once per node and shared by its primitives.
      const auto normals = math::normal_matrix(world);
      for (const tinygltf::Primitive& primitive : model_.meshes[static_cast<std::size_t>(node.mesh)].primitives)
        append_primitive(model_, node_index, primitive, world, normals, out_, metas_, once_log_);
    }
    on_path_[node_index] = true;
    // The push comes last: `parent` may refer to a frame in this same stack and must not be read
    // once the stack has grown.
    stack_.push_back({node_index, world});
  }

  const tinygltf::Model& model_;
  models::MeshData& out_;
  std::vector<gear::PartMeta>& metas_;
  const OnceLog& once_log_;
  std::vector<bool> on_path_;
  std::vector<Frame> stack_;
};

}  // namespace

void append_node_meshes(const tinygltf::Model& model, std::size_t node, const Mat4& parent, models::MeshData& out,
                        std::vector<gear::PartMeta>& metas, const OnceLog& once_log) {
  // An index past the end appends nothing and reports nothing.
  if (node >= model.nodes.size()) return;
  NodeWalk(model, out, metas, once_log).walk(node, parent);
}

std::expected<models::MeshData, std::string> load_model_meshes(const std::filesystem::path& path,
                                                               const OnceLog& once_log) {
  const std::string file = path.string();
  auto document = open_gltf(path);
  if (!document) return std::unexpected(fmt::format("{}: {}", file, document.error()));
  const tinygltf::Model& model = **document;
  models::MeshData mesh;
  // One entry per document image, in document order, so image k of the mesh is image k of the
  // file.
  for (const tinygltf::Image& image : model.images) mesh.images.push_back(image_to_rgba8(image));
  // A single skin sends the whole document to the skinned loader, and the node walk, placement and
  // piece data below are skipped.
  if (!model.skins.empty()) {
    if (auto skinned = load_skinned_model(file, model, mesh); !skinned) return std::unexpected(skinned.error());
    return mesh;
  }
  std::vector<gear::PartMeta> metas;
  // One walk object serves the roots in turn, which works because its stack and path flags are
  // clear again after each walk.
  NodeWalk walk(model, mesh, metas, once_log);
  for (const std::size_t root : gear::root_nodes(model)) walk.walk(root, math::kIdentity);
  // Primitives that were skipped leave no trace, so a file with nothing usable is caught here,
  // before the bounds are taken.
  if (mesh.vertices.empty()) return std::unexpected(fmt::format("{}: no triangle meshes", file));
  mesh.placement = mesh_bounds(mesh.vertices);
  for (std::size_t i = 0; i < mesh.parts.size(); ++i) {
    const models::Part& part = mesh.parts[i];
    // The indices are local to the primitive, so the base vertex goes along with the part's slice
    // of the index list.
    const Anchor anchor = piece_anchor(
        mesh.vertices, part.base_vertex, std::span(mesh.indices).subspan(part.first_index, part.index_count));
    metas[i].anchor_center = array_of(anchor.center);
    metas[i].anchor_facing = array_of(anchor.facing);
  }
  auto pieces = std::make_shared<gear::PieceMeta>();
  // The move empties `metas`, so the anchors have to be written before this point.
  pieces->parts = std::move(metas);
  pieces->triangles = static_cast<std::uint32_t>(mesh.indices.size() / 3);
  mesh.pieces = std::move(pieces);
  return mesh;
}

}  // namespace render::models
