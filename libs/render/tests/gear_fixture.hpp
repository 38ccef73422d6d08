#pragma once
// Gear rigs built in the tests: pieces with their covers and parts, worn by
// a rig whose gear record starts from the defaults.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/gear.hpp"
#include "render/detail/gear/rig.hpp"

namespace gear_fixture {

// The end of what lasts for ever.
inline constexpr float kForever = std::numeric_limits<float>::infinity();

using render::gear::GearRig;
using render::gear::GearSlot;
using render::gear::LoadedGearPiece;
using render::gear::PartMeta;
using render::gear::PieceMeta;

// A part flying in at assembly order `order`; an emitter when `laser`.
inline PartMeta part(std::int64_t order, bool laser = false) {
  PartMeta p;
  p.assemble_order = order;
  p.laser = laser;
  p.laser_origin = {0.1f * static_cast<float>(order), 0.2f, 0.3f};
  p.laser_dir = {0, 0, 1};
  return p;
}

inline LoadedGearPiece piece(std::string name, std::vector<std::string> covers, std::vector<PartMeta> parts = {},
                             std::uint32_t steps = 1) {
  auto meta = std::make_shared<PieceMeta>();
  meta->parts = std::move(parts);
  meta->steps = steps;
  return {std::move(name), std::move(covers), {}, std::move(meta), 0};
}

// A rig over `pieces` (their names in order) with the default gear record.
inline GearRig rig(std::vector<LoadedGearPiece> pieces) {
  GearRig r;
  r.gear = core::gear::default_gear();
  for (const LoadedGearPiece& p : pieces) r.names.push_back(p.name);
  r.pieces = std::move(pieces);
  return r;
}

// The slots of the automatic schedule from beat 0 until `until`, one per segment.
inline std::vector<GearSlot> segments(const GearRig& r, float until) {
  std::vector<GearSlot> slots;
  for (float t = 0.0f; t < until;) {
    slots.push_back(render::gear::gear_frame(r, t));
    t = slots.back().end;
  }
  return slots;
}

}  // namespace gear_fixture
