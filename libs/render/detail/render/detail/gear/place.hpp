#pragma once
// Where each part of the worn gear piece is in its flight, and the lasers of
// glasses-like pieces: parts fly in one after another by their assembly
// order and out again in reverse, and a worn pair of glasses may fire once
// one of its emitter parts has landed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/music_frame.hpp"
#include "render/detail/gear/rig.hpp"

namespace render::gear {

struct LaserSource {
  std::uint64_t piece = 0;
  Vec3 origin{};
  Vec3 dir{};
  friend bool operator==(const LaserSource&, const LaserSource&) = default;
};

// How far part `part` of piece `piece` is in place at beat `t` of the window
// [start, end]: 0 (not yet arrived, or gone) to 1 (in place). Its flight
// takes clamp(flight, 0.02, a) beats after a lead-in set by its assembly
// order, with a = max(assemble_beats, 0.05); 0 for a piece or part that
// does not exist.
float part_placement(const GearRig& rig, std::size_t piece, std::size_t part, float t, float start, float end);
bool part_fully_placed(const GearRig& rig, std::size_t piece, std::size_t part, float t, float start, float end);

// The (origin, dir) of the laser-emitter parts of `piece` that are fully
// placed at `t` in the window of `slot`, in part order.
std::vector<std::pair<Vec3, Vec3>> assembled_laser_parts(const GearRig& rig, std::size_t piece, float t,
                                                         const GearSlot& slot);

// Covers "sides" or "eyes" and neither "full" nor "mouth".
bool glasses_like(const LoadedGearPiece& piece);

// One source per laser-emitter part of every glasses-like piece, in order.
std::vector<LaserSource> collect_gear_lasers(const GearRig& rig);

// The worn piece that may fire lasers at the clock's beat (4 x its bar
// position): glasses-like, with lasers above 0 and an emitter part in place.
std::optional<std::size_t> armed_laser_piece(const GearRig& rig, const core::features::MusicFrame& clock);

}  // namespace render::gear
