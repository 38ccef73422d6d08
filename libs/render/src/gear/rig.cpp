/*
 * Decides which gear piece is worn at a given beat and from when to when. A rig with a plan asks
 * the channel planner and turns the gear channel's state into a slot; a rig without one wears a
 * fixed piece or follows a schedule drawn from its seed. Nothing advances from call to call, so
 * the same rig and beat give the same slot. The planned path also depends on the forced channels
 * and level that `refresh_gear_rigs` stores, so these must be refreshed before the frame is asked
 * for.
 */
#include "render/detail/gear/rig.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/splitmix.hpp"

namespace render::gear {
namespace {

using core::fx_channels::Channel;
using core::fx_channels::ChannelState;
using core::fx_channels::Status;

constexpr float kForever = std::numeric_limits<float>::infinity();

// An `active` name that is not in the list gives a slot that is off for good, as does "auto" when
// there are no names.
GearSlot fixed_piece(const GearRig& rig) {
  const auto named = std::ranges::find(rig.names, rig.gear.active);
  if (named == rig.names.end()) return {false, 0, 0.0f, kForever};
  return {true, static_cast<std::size_t>(named - rig.names.begin()), 0.0f, kForever};
}

// The chain of gaps and pieces from beat 0 up to the segment that holds `t`.
GearSlot scheduled_piece(const GearRig& rig, float t) {
  std::vector<std::uint32_t> bars = nonzero_bars(rig.gear.bars);
  if (bars.empty()) bars = {4};
  // A piece lasts as long as the shortest gap, at most four bars: bars {2, 8} give 8 beats, and
  // {8, 16} give 16.
  const double length = 4.0 * std::min(*std::ranges::min_element(bars), 4u);
  const double share = std::clamp(1.0f - rig.gear.none_share, 0.0f, 0.12f);
  const std::uint64_t names = rig.names.size();
  double start = 0.0;
  double worn = 0.0;  // beats given to pieces so far
  bool after_piece = false;
  std::optional<std::uint64_t> previous;
  for (std::uint64_t k = 0; k < kMostScheduleSegments; ++k) {
    // A piece may start only if the beats worn, this piece included, stay within the share of all
    // beats up to its end. With a share of 0.12 and a length of 16, the first can start after
    // about 117.3 beats. A gap must also follow each piece, and a draw then decides.
    const bool piece = share > 0.0 && !after_piece && share * (start + length) >= worn + length &&
                       unit_gear_draw(rig.seed, 3 * k + 2) < 0.5f;
    std::uint64_t index = 0;
    double segment = 0.0;
    if (piece) {
      const std::uint64_t draw = gear_draw(rig.seed, 3 * k + 3);
      if (names >= 2 && previous) {
        // Draws among the other names and steps over the previous one, so no piece comes twice
        // running. With three names and 1 worn last, a remainder of 0 gives 0 and 1 gives 2.
        index = draw % (names - 1);
        if (index >= *previous) ++index;
      } else {
        index = draw % names;
      }
      segment = length;
      worn += length;
      previous = index;
    } else {
      // Segment k owns draws 3k + 1 to 3k + 3, so a draw skipped in one segment does not shift the
      // later ones.
      segment = 4.0 * bars[gear_draw(rig.seed, 3 * k + 1) % bars.size()];
    }
    if (start + segment > t) {
      return {piece, static_cast<std::size_t>(index), static_cast<float>(start), static_cast<float>(start + segment)};
    }
    start += segment;
    after_piece = piece;
  }
  return {false, 0, static_cast<float>(start), kForever};
}

}  // namespace

std::uint64_t gear_draw(std::uint64_t seed, std::uint64_t k) { return core::splitmix64(seed ^ (k << 32)); }

// Uses the low 20 bits, and dividing by their largest value makes both 0 and 1 possible.
float unit_gear_draw(std::uint64_t seed, std::uint64_t k) {
  return static_cast<float>(gear_draw(seed, k) & 0xFFFFF) / 1048575.0f;
}

bool piece_covers(const LoadedGearPiece& piece, std::string_view what) {
  return std::ranges::find(piece.covers, what) != piece.covers.end();
}

std::vector<std::uint32_t> nonzero_bars(std::span<const std::uint32_t> bars) {
  std::vector<std::uint32_t> kept;
  std::ranges::copy_if(bars, std::back_inserter(kept), [](std::uint32_t b) { return b != 0; });
  return kept;
}

bool covers_face(const GearRig& rig, std::size_t piece) {
  if (piece >= rig.pieces.size()) return false;
  const LoadedGearPiece& p = rig.pieces[piece];
  return piece_covers(p, "eyes") || piece_covers(p, "mouth") || piece_covers(p, "full");
}

std::vector<std::size_t> face_piece_candidates(const GearRig& rig) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < rig.pieces.size(); ++i)
    if (covers_face(rig, i)) candidates.push_back(i);
  return candidates;
}

// The slot is off unless the channel is running or forced on.
GearSlot planned_slot(const GearRig& rig, const ChannelState& gear, float t) {
  const bool running = gear.status == Status::Running;
  if (rig.names.empty() || !(running || gear.status == Status::ForcedOn)) return {false, 0, t, t};
  std::vector<std::size_t> candidates = face_piece_candidates(rig);
  if (candidates.empty())
    for (std::size_t i = 0; i < rig.names.size(); ++i) candidates.push_back(i);
  const std::uint64_t n = candidates.size();
  // Successive channel indices walk through the candidates in turn from an offset set by the seed.
  // With n = 3 and an offset of 2, index 1 gives candidate 0.
  const std::size_t piece = candidates[(rig.seed % n + gear.index) % n];
  const auto entry = rig.forced.channels.find(Channel::Gear);
  const bool has_entry = entry != rig.forced.channels.end();
  float start = 0.0f;
  float end = kForever;
  if (running) {
    start = 4.0f * static_cast<float>(gear.start);
    end = 4.0f * static_cast<float>(gear.end);
  } else {
    start = has_entry ? entry->second.start : t;
  }
  const float assemble = std::max(rig.gear.assemble_beats, 0.05f);
  // An entry that switches the channel off leaves the parts one assembly time to fly out.
  if (has_entry && !entry->second.on) end = std::min(end, entry->second.start + assemble);
  const float k = std::clamp((0.95f - std::clamp(rig.level, 0.0f, 1.0f)) / 0.9f, 0.0f, 1.0f);
  // A rising level pulls the end towards `t`, which sends off the parts with the longest wait
  // first. Up to 0.05 nothing is cut; at 0.5 with an assembly of 4 beats the end is at most t + 2,
  // and from 0.95 it is at most `t`, so no part stays.
  if (k * assemble < assemble) end = std::min(end, t + k * assemble);
  return {true, piece, start, end};
}

void refresh_gear_rigs(std::span<GearRig> rigs, const core::fx_channels::Forced& forced, float quiet, float taken) {
  // A NaN in `taken` stands for no value, and the quiet level is then used alone.
  const float level = std::isnan(taken) ? quiet : std::max(quiet, taken);
  for (GearRig& rig : rigs) {
    // Of the director's state the gear reads only the forced channels (the
    // world director's command chain is not the gear's, and is not copied).
    rig.forced.channels = forced.channels;
    rig.level = level;
  }
}

GearSlot gear_frame(const GearRig& rig, float t) {
  // With a plan set, the `active` name has no effect.
  if (!rig.plan) {
    if (rig.gear.active != "auto" || rig.names.empty()) return fixed_piece(rig);
    return scheduled_piece(rig, t);
  }
  const std::uint64_t seed = core::splitmix64(core::rotl32(rig.plan_seed_a) ^ rig.plan_seed_b);
  const auto states = core::fx_channels::channels_at(*rig.plan, seed, rig.forced, t, rig.level);
  return planned_slot(rig, states[static_cast<std::size_t>(Channel::Gear)], t);
}

}  // namespace render::gear
