/*
 * Loads a glTF file and flattens its node tree into one GearMesh. The document reader raises the
 * scale to its floor before anything divides by it, then walks each root from the identity
 * transform and appends to the same mesh. Failures come back as text that starts with the file
 * path.
 */
#include "render/detail/gear/model.hpp"

#include <fmt/core.h>
#include <tiny_gltf.h>

#include "render/detail/models/gltf_open.hpp"

namespace render::gear {

// Without scenes every node is a root. Otherwise the default scene is used, or the first one when
// the default is out of range.
std::vector<std::size_t> root_nodes(const tinygltf::Model& model) {
  std::vector<std::size_t> roots;
  if (model.scenes.empty()) {
    for (std::size_t i = 0; i < model.nodes.size(); ++i) roots.push_back(i);
    return roots;
  }
  const bool valid_default = model.defaultScene >= 0 && static_cast<std::size_t>(model.defaultScene) < model.scenes.size();
  for (const int root : model.scenes[valid_default ? model.defaultScene : 0].nodes)
    if (root >= 0) roots.push_back(static_cast<std::size_t>(root));
  return roots;
}

GearMesh read_gear_document(const tinygltf::Model& model, Normalisation norm, const OnceLog& once_log) {
  // A scale that is not above the floor (NaN included) becomes the floor.
  if (!(norm.scale > kScaleFloor)) norm.scale = kScaleFloor;
  GearMesh mesh;
  for (const std::size_t root : root_nodes(model)) read_gear_piece_extras(model, root, kIdentity, norm, mesh, once_log);
  return mesh;
}

std::expected<GearMesh, std::string> load_gear_model(const std::filesystem::path& path, Normalisation norm,
                                                     const OnceLog& once_log) {
  const std::string file = path.string();
  auto document = models::open_gltf(path);
  if (!document) return std::unexpected(fmt::format("{}: {}", file, document.error()));
  GearMesh mesh = read_gear_document(**document, norm, once_log);
  // Metas are added together with the drawable parts, so an empty list means that no primitive
  // could be used.
  if (mesh.metas.empty()) return std::unexpected(fmt::format("{}: no triangle meshes", file));
  return mesh;
}

}  // namespace render::gear
