#pragma once
// One gear piece file as a mesh the renderer uploads: its triangles and
// materials, its images, and the piece records (`PieceMeta`) the gear
// drawing animates; the caps that keep a set within its triangle and
// texture budget; and the behaviour overrides a manifest gives its pieces.
// Nothing here touches renderer state, so a piece may load on any thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "render/detail/gear/parts.hpp"
#include "render/detail/models/meshes.hpp"

namespace render::gear {

// Shared read-only once built; a changed copy is made instead.
struct PieceMeta {
  std::vector<PartMeta> parts;    // with their assembly steps set
  std::uint32_t steps = 0;        // distinct (assemble_order, node_index) pairs
  std::uint32_t triangles = 0;    // of the whole mesh
  std::uint32_t max_texture = 0;  // largest side of the file's images, 0 without images
};

// Sets each record's assembly step: the rank, among the sorted distinct
// (assemble_order, node_index) pairs, of the first pair with the record's
// node. Returns the number of distinct pairs.
std::uint32_t assign_assembly_steps(std::vector<PartMeta>& parts);

// Reads the piece file at `path` placed by `placement` (a scale below 1e-6,
// or NaN, reads as 1e-6). Fails with "{path}: {reason}", or
// "{path}: no triangle meshes" when its nodes hold no triangles. Its
// warnings go to `once_log`.
std::expected<models::MeshData, std::string> load_gear_piece_mesh(const std::filesystem::path& path,
                                                                  const models::Placement& placement,
                                                                  const OnceLog& once_log);

struct CapEntry {
  std::string name;
  std::uint32_t triangles = 0;
  std::uint32_t max_texture = 0;
};

// A value equal to a cap passes. The first texture over `max_tex` fails
// first, then the triangle sum over `max_tris`.
std::expected<void, std::string> check_gear_caps(std::string_view label, std::uint32_t max_tris,
                                                 std::uint32_t max_tex, std::span<const CapEntry> list);

// The render-side settings of `record` under an override read from a
// manifest: the override's keys laid over the record's own reading. Stands
// in for the visual elements' conversion until it is built.
Surface element_refs_from(const SurfaceReading& extras, const PartMeta& record);

// `meta` itself for an empty map; else a copy in which every record whose
// node name (or, when that is empty or unlisted, mesh name) is a key takes
// that value's behaviour settings. A bad value is warned of in `once_log` as
// "manifest {piece}: …" and leaves its setting at the default.
std::shared_ptr<const PieceMeta> apply_piece_behaviours(std::shared_ptr<const PieceMeta> meta,
                                                        const std::map<std::string, json::Value>& behaviours,
                                                        std::string_view piece_name, const OnceLog& once_log);

}  // namespace render::gear
