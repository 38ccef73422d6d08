/*
 * Turns a glTF document into one mesh plus a record for each of its parts, so that gear can be
 * shown arriving part by part. Loading opens the document, reads its geometry with the placement's
 * centre and scale, numbers the assembly steps and stores the records behind a shared pointer.
 * Manifest behaviours come later and go into a copy of those records, so holders of the first
 * pointer see no change. The cap check stands apart and works on sizes alone.
 */
#include "render/detail/gear/piece_mesh.hpp"

#include <fmt/format.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <utility>

#include "render/detail/gear/model.hpp"
#include "render/detail/models/gltf_open.hpp"
#include "render/detail/models/part_material.hpp"

namespace render::gear {
namespace {

// Empties `gear` as it goes: indices and part records are moved out, and only the vertices are
// copied, into the mesh's own layout.
models::MeshData mesh_of(const tinygltf::Model& model, GearMesh gear, const models::Placement& placement) {
  models::MeshData mesh;
  mesh.placement = placement;
  mesh.vertices.reserve(gear.vertices.size());
  for (const GearVertex& v : gear.vertices) mesh.vertices.push_back({v.position, v.normal, v.uv});
  mesh.indices = std::move(gear.indices);
  for (const MeshPart& part : gear.parts) {
    mesh.parts.push_back({models::material_of(model, part.material, models::Material{}), part.first_index, part.index_count,
                          static_cast<std::int32_t>(part.first_vertex)});
  }
  for (const tinygltf::Image& image : model.images) mesh.images.push_back(models::image_to_rgba8(image));
  auto meta = std::make_shared<PieceMeta>();
  meta->parts = std::move(gear.metas);
  meta->steps = assign_assembly_steps(meta->parts);
  meta->triangles = static_cast<std::uint32_t>(mesh.indices.size() / 3);
  // The longest side over all images, so one of 1024 x 2048 counts as 2048.
  for (const models::ImageRgba8& image : mesh.images)
    meta->max_texture = std::max({meta->max_texture, image.width, image.height});
  mesh.pieces = std::move(meta);
  return mesh;
}

}  // namespace

// Ranks the distinct (order, node) pairs and returns how many there are, 0 for no parts. Parts of
// one node share a step, and nodes with equal order are ranked by node index. For (0, node 5), (0,
// node 5), (0, node 2), (3, node 1) the steps are 1, 1, 0, 2 and the result is 3.
std::uint32_t assign_assembly_steps(std::vector<PartMeta>& parts) {
  std::vector<std::pair<std::int64_t, std::size_t>> pairs;
  for (const PartMeta& part : parts) pairs.emplace_back(part.assemble_order, part.node_index);
  std::ranges::stable_sort(pairs);
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (PartMeta& part : parts) {
    // The search is by node alone, so a node listed under two orders takes the step of its lowest
    // one.
    const auto first = std::ranges::find(pairs, part.node_index, &std::pair<std::int64_t, std::size_t>::second);
    part.assemble_step = static_cast<std::uint32_t>(first - pairs.begin());
  }
  return static_cast<std::uint32_t>(pairs.size());
}

std::expected<models::MeshData, std::string> load_gear_piece_mesh(const std::filesystem::path& path,
                                                                  const models::Placement& placement,
                                                                  const OnceLog& once_log) {
  const std::string file = path.string();
  auto document = models::open_gltf(path);
  if (!document) return std::unexpected(fmt::format("{}: {}", file, document.error()));
  GearMesh gear = read_gear_document(**document, Normalisation{placement.center, placement.scale}, once_log);
  if (gear.vertices.empty()) return std::unexpected(fmt::format("{}: no triangle meshes", file));
  return mesh_of(**document, std::move(gear), placement);
}

// The texture cap applies to each piece and the triangle cap to the sum over the list. Meeting a
// cap exactly passes, and so does an empty list.
std::expected<void, std::string> check_gear_caps(std::string_view label, std::uint32_t max_tris,
                                                 std::uint32_t max_tex, std::span<const CapEntry> list) {
  std::uint64_t triangles = 0;
  for (const CapEntry& entry : list) {
    if (entry.max_texture > max_tex) {
      return std::unexpected(fmt::format("{}: piece {} has a {} px texture, over the cap of {} px", label, entry.name,
                                         entry.max_texture, max_tex));
    }
    triangles += entry.triangles;
  }
  if (triangles > max_tris) {
    return std::unexpected(
        fmt::format("{}: {} triangles over the cap of {}; list fewer pieces or raise max_tris", label, triangles, max_tris));
  }
  return {};
}

// Later readings win in the merge, so `extras` overrides the part's own reading key by key and
// leaves its other keys standing.
Surface element_refs_from(const SurfaceReading& extras, const PartMeta& record) {
  const std::array<SurfaceReading, 2> readings{record.reading, extras};
  return resolve_surface(merge_surfaces(readings));
}

// Returns the same pointer when there is nothing to apply, otherwise a changed copy.
std::shared_ptr<const PieceMeta> apply_piece_behaviours(std::shared_ptr<const PieceMeta> meta,
                                                        const std::map<std::string, json::Value>& behaviours,
                                                        std::string_view piece_name, const OnceLog& once_log) {
  if (behaviours.empty() || meta == nullptr) return meta;
  auto changed = std::make_shared<PieceMeta>(*meta);
  const std::string context = fmt::format("manifest {}", piece_name);
  for (PartMeta& part : changed->parts) {
    auto hit = part.node_name.empty() ? behaviours.end() : behaviours.find(part.node_name);
    // The node name is tried first, and the mesh name serves when the node is unnamed or has no
    // entry.
    if (hit == behaviours.end()) hit = behaviours.find(part.mesh_name);
    if (hit == behaviours.end()) continue;
    const SurfaceReading extras = read_sv_node_extras(hit->second, context, once_log);
    part.surface = element_refs_from(extras, part);
  }
  return changed;
}

}  // namespace render::gear
