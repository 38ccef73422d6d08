#pragma once
// The gear a face wears: its rig (made once per scene for each face model
// with gear) and which piece is worn at a beat, with the beat window in
// which it is worn. Pure functions of the rig and the beat, so any frame
// renders alone; beats are song positions, four to a bar.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fx_channels.hpp"
#include "core/fx_forced.hpp"
#include "core/fx_states.hpp"
#include "core/gear.hpp"
#include "render/detail/gear/loaded_piece.hpp"

namespace render::gear {

struct GearRig {
  core::fx_channels::Forced forced;  // the director's state, refreshed every frame; empty at build
  core::gear::Gear gear;
  std::vector<LoadedGearPiece> pieces;              // in manifest order
  std::vector<std::string> names;                   // of the pieces, same order and count
  std::optional<core::fx_channels::Channels> plan;  // present: the effect channel plan drives the gear
  std::uint64_t plan_seed_a = 0;
  std::uint64_t plan_seed_b = 0;
  std::size_t element = 0;  // the scene element (face model) it belongs to
  std::uint64_t seed = 0;
  float hover_scale = 0.0f;  // the gear's hover over the manifest's size
  float level = 0.0f;        // suppression 0..1, refreshed every frame
};

// The worn piece: wanted in place from `start`, all its parts gone by `end`.
struct GearSlot {
  bool on = false;
  std::size_t piece = 0;  // into the rig's pieces; meaningful only when on
  float start = 0.0f;
  float end = 0.0f;
  friend bool operator==(const GearSlot&, const GearSlot&) = default;
};

// Draw k of the rig seed, mix64(seed ^ (k << 32)), and its unit draw
// (draw & 0xFFFFF) / 1048575 in 0..1.
std::uint64_t gear_draw(std::uint64_t seed, std::uint64_t k);
float unit_gear_draw(std::uint64_t seed, std::uint64_t k);

// `bars` without its zero entries.
std::vector<std::uint32_t> nonzero_bars(std::span<const std::uint32_t> bars);

// Whether `what` is among the piece's covers.
bool piece_covers(const LoadedGearPiece& piece, std::string_view what);
// Whether piece `piece` covers "eyes", "mouth" or "full"; false past the pieces.
bool covers_face(const GearRig& rig, std::size_t piece);
// The pieces for which covers_face holds, in order.
std::vector<std::size_t> face_piece_candidates(const GearRig& rig);

inline constexpr std::uint64_t kMostScheduleSegments = 200'000;

// The piece worn at beat `t`. Without a plan: the piece `active` names from
// the start for good (none for the whole song when no name matches), or,
// for "auto", the seeded chain of gaps and pieces replayed from beat 0 (off
// from its end when it needs more than kMostScheduleSegments segments).
// With a plan: the gear channel's run or forced entry picks a face piece,
// and the window closes early when the channel is forced off or `level`
// suppresses the gear.
GearSlot gear_frame(const GearRig& rig, float t);

// The frame's refresh of every rig: the director's forced channel entries
// as they stand, and the suppression level, the larger of the quiet level `quiet`
// and the share `taken` by which other channels take the stage (a NaN
// share counts as none).
void refresh_gear_rigs(std::span<GearRig> rigs, const core::fx_channels::Forced& forced, float quiet, float taken);

// The plan mode's answer for the gear channel's state `gear` at beat `t`.
GearSlot planned_slot(const GearRig& rig, const core::fx_channels::ChannelState& gear, float t);

}  // namespace render::gear
