/*
 * Works out how far each part of a worn piece has flown into place at a given beat, and which
 * lasers that makes available. Placement depends only on the rig, the time and the slot's start
 * and end, so nothing is remembered between calls. The laser queries build on it: the slot comes
 * from `gear_frame`, and a laser counts as assembled only once its part is fully placed.
 */
#include "render/detail/gear/place.hpp"

#include <algorithm>
#include <cmath>

namespace render::gear {
namespace {

const PartMeta* part_of(const GearRig& rig, std::size_t piece, std::size_t part) {
  if (piece >= rig.pieces.size() || rig.pieces[piece].pieces == nullptr) return nullptr;
  const PieceMeta& meta = *rig.pieces[piece].pieces;
  return part < meta.parts.size() ? &meta.parts[part] : nullptr;
}

}  // namespace

// Gives 0 for a part that is away, 1 for one in place and values between during flight; an unknown
// piece or part gives 0. Times are in beats.
float part_placement(const GearRig& rig, std::size_t piece, std::size_t part, float t, float start, float end) {
  const PartMeta* meta = part_of(rig, piece, part);
  if (meta == nullptr) return 0.0f;
  const core::gear::Gear& gear = rig.gear;
  // The floor of 0.05 also keeps the upper bound of the next clamp above its lower bound of 0.02.
  const double a = std::max(gear.assemble_beats, 0.05f);
  const double b = std::clamp(static_cast<double>(gear.flight), 0.02, a);
  const double steps = std::max(rig.pieces[piece].pieces->steps, 1u);
  double d = (static_cast<double>(meta->assemble_order) + 1.0) * a / steps;
  // The small offset keeps arrivals already on the grid where they are.
  if (gear.snap > 0.0f) d = std::ceil(d / gear.snap - 0.0001) * gear.snap;
  // The wait before take-off lies between 0 and a - b, so the last part lands by start + a. With a
  // = 4, b = 1 and d = 2 the wait is 1: the part flies from start + 1 to start + 2.
  const double lead_in = std::clamp(d, b, a) - b;
  const double in = std::clamp((t - start - lead_in) / b, 0.0, 1.0);
  // Leaving mirrors arriving, so parts with the longest wait go first. With that wait of 1 and an
  // end at 16, the part lifts off at 14 and is gone at 15. An infinite end keeps this at 1.
  const double out = std::clamp((end - t - lead_in) / b, 0.0, 1.0);
  return static_cast<float>(std::min(in, out));
}

bool part_fully_placed(const GearRig& rig, std::size_t piece, std::size_t part, float t, float start, float end) {
  return part_placement(rig, piece, part, t, start, end) >= 1.0f;
}

std::vector<std::pair<Vec3, Vec3>> assembled_laser_parts(const GearRig& rig, std::size_t piece, float t,
                                                         const GearSlot& slot) {
  std::vector<std::pair<Vec3, Vec3>> placed;
  if (piece >= rig.pieces.size() || rig.pieces[piece].pieces == nullptr) return placed;
  const std::vector<PartMeta>& parts = rig.pieces[piece].pieces->parts;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].laser && part_fully_placed(rig, piece, i, t, slot.start, slot.end))
      placed.emplace_back(parts[i].laser_origin, parts[i].laser_dir);
  return placed;
}

bool glasses_like(const LoadedGearPiece& piece) {
  return (piece_covers(piece, "sides") || piece_covers(piece, "eyes")) && !piece_covers(piece, "full") &&
         !piece_covers(piece, "mouth");
}

// Lists the lasers of all glasses-like pieces whatever the time, unlike `armed_laser_piece`, which
// looks at the slot worn now.
std::vector<LaserSource> collect_gear_lasers(const GearRig& rig) {
  std::vector<LaserSource> sources;
  for (std::size_t i = 0; i < rig.pieces.size(); ++i) {
    if (!glasses_like(rig.pieces[i]) || rig.pieces[i].pieces == nullptr) continue;
    for (const PartMeta& part : rig.pieces[i].pieces->parts)
      if (part.laser) sources.push_back({i, part.laser_origin, part.laser_dir});
  }
  return sources;
}

std::optional<std::size_t> armed_laser_piece(const GearRig& rig, const core::features::MusicFrame& clock) {
  if (rig.gear.lasers <= 0.0f) return std::nullopt;
  // The clock counts bars and slots count beats, four to a bar.
  const float t = 4.0f * clock.bar;
  const GearSlot slot = gear_frame(rig, t);
  if (!slot.on || slot.piece >= rig.pieces.size() || !glasses_like(rig.pieces[slot.piece])) return std::nullopt;
  if (assembled_laser_parts(rig, slot.piece, t, slot).empty()) return std::nullopt;
  return slot.piece;
}

}  // namespace render::gear
