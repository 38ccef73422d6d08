// Model items and their instance ranges.
#include "render/detail/cine/prep/model_instances.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "base/panic.hpp"
#include "render/detail/gear/defaults.hpp"

namespace render::cine::prep {
namespace {

// How many copies of its mesh an item draws.
std::uint32_t copy_count(const CineScene& scene, const ItemSource& source, std::uint64_t source_kind,
                         std::uint64_t source_index) {
  if (const auto* field = std::get_if<FieldSource>(&source)) return field->copies;
  if (source_kind != kRunwaySource || scene.runway_instances.empty()) return 1;
  if (source_index >= scene.runway_instances.size())
    base::panic(fmt::format("model item of runway instance {} past the {} instances", source_index,
                            scene.runway_instances.size()));
  const RunwayInstance& instance = scene.runway_instances[source_index];
  const std::uint32_t copies = instance.cable ? std::max(instance.cable->copies(), 1u) : 1u;
  // 31 doublings of any 32-bit count fit in 64 bits; from 32 on none fits in 32.
  if (instance.copy_exponent >= 32) return std::numeric_limits<std::uint32_t>::max();
  return base::saturate_cast<std::uint32_t>(std::uint64_t{copies} << instance.copy_exponent);
}

// The gear a face-less item's parts move with, when its mesh has a gear
// record for every part.
std::optional<GearAttachment> gear_of(const ItemSource& source, const LoadedMesh& mesh) {
  if (!mesh.pieces || mesh.pieces->parts.size() != mesh.parts.size()) return std::nullopt;
  const auto* model = std::get_if<core::scene::Model>(&source);
  if (!model) return GearAttachment{mesh.pieces, gear::gear_defaults({})};
  if (model->face) return std::nullopt;  // the face look's own gear applies
  return GearAttachment{mesh.pieces, gear::gear_defaults(model->behaviours)};
}

DrawKind draw_kind_of(const ItemSource& source) {
  if (std::holds_alternative<FieldSource>(source)) return DrawKind::MeshField;
  return std::get<core::scene::Model>(source).color ? DrawKind::TintedModel : DrawKind::Model;
}

}  // namespace

void prep_model_instances(CineScene& scene, ItemSource source, const LoadedMesh& mesh, std::uint64_t source_kind,
                          std::uint64_t source_index) {
  const std::uint32_t copies = copy_count(scene, source, source_kind, source_index);
  const std::uint64_t item = scene.model_items.size();
  for (std::uint64_t part = 0; part < mesh.parts.size(); ++part) {
    scene.model_draws.push_back({mesh.mesh, part, item, static_cast<std::uint32_t>(scene.instance_total), copies});
    scene.instance_total += copies;
  }
  ModelItem& added = scene.model_items.emplace_back();
  added.source_kind = source_kind;
  added.source_index = source_index;
  added.gear = gear_of(source, mesh);
  added.draw_kind = draw_kind_of(source);
  added.source = std::move(source);
  added.parts = mesh.parts;
  added.mesh = mesh.mesh;
  added.further = mesh.further;
}

}  // namespace render::cine::prep
