// A part's settings under the overrides of the look it is drawn with. Kept
// apart from the surface reader, which the material tool builds alone.
#include <array>

#include <fmt/format.h>

#include "core/gear.hpp"
#include "render/detail/gear/parts.hpp"
#include "render/detail/gear/surface.hpp"

namespace render::gear {

// Looks for an override by mesh name first and by material name only if that misses, so at most
// one entry applies. nullopt means no entry matched. The override is merged with the unresolved
// reading, not with a finished surface.
std::optional<SurfaceReading> apply_scene_overrides(const SurfaceReading& own,
                                                    const std::map<std::string, json::Value>& behaviours,
                                                    std::string_view mesh_name, std::string_view material_name,
                                                    const OnceLog& once_log) {
  auto hit = behaviours.end();
  // Empty names are not looked up, so an unnamed mesh cannot match an entry with an empty key.
  if (!mesh_name.empty()) hit = behaviours.find(std::string(mesh_name));
  if (hit == behaviours.end() && !material_name.empty()) hit = behaviours.find(std::string(material_name));
  if (hit == behaviours.end()) return std::nullopt;
  const std::array<SurfaceReading, 2> readings{
      own, read_sv_node_extras(hit->second, fmt::format("override {}", hit->first), once_log)};
  return merge_surfaces(readings);
}

// Stays quiet about problems in the overrides, since report_scene_overrides runs the same merge
// with a real log.
Surface resolve_part_settings(const gear::PartMeta& meta, const core::gear::Gear& look) {
  if (look.behaviours.empty()) return meta.surface;
  const auto merged =
      apply_scene_overrides(meta.reading, look.behaviours, meta.mesh_name, meta.material_name, OnceLog::quiet());
  return merged ? resolve_surface(*merged) : meta.surface;
}

void report_scene_overrides(const gear::PartMeta& meta, const core::gear::Gear& look, const OnceLog& once_log) {
  // Only the log messages of the merge are wanted here, so its result is dropped.
  if (!look.behaviours.empty())
    (void)apply_scene_overrides(meta.reading, look.behaviours, meta.mesh_name, meta.material_name, once_log);
}

}  // namespace render::gear
