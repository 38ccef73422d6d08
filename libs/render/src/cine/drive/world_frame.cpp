// The world director's frame step, the world colours and the grid glide.
#include "render/detail/cine/drive/world_frame.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/numeric.hpp"
#include "core/color.hpp"
#include "core/fx_palette.hpp"
#include "core/world_breaks.hpp"
#include "core/world_override.hpp"

namespace render::cine::drive {
namespace {

namespace wd = core::world_director;
namespace fw = core::face_worlds;
using core::fx_channels::Channel;

using frame::math::kWhite;

// Smooth ramp with flat ends: 0.25 gives 0.15625, 0.5 gives 0.5, and input outside 0 to 1 is
// clamped.
float smooth01(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return (3.0f - 2.0f * x) * x * x;
}

WorldColours from_core(const fw::WorldColors& c) {
  return {frame::math::vec3(c[0]), frame::math::vec3(c[1]), frame::math::vec3(c[2]), frame::math::vec3(c[3])};
}

WorldColours mix(const WorldColours& a, const WorldColours& b, float t) {
  WorldColours out;
  for (std::size_t k = 0; k < 4; ++k) out[k] = a[k] + (b[k] - a[k]) * t;
  return out;
}

// Goes through the whole roster, not just the pick, so a world or set that has left the stage is
// put back to share 0. If two sets hold the same element, the later roster entry decides its
// share.
void show_members(DirectorFrame& frame, const wd::WorldPick& pick, bool any_shown, std::vector<WorldState>& worlds) {
  for (std::size_t i = 0; i < frame.roster.count(); ++i) {
    const bool shown = any_shown && pick.index == i;
    const float share = shown ? pick.weight : 0.0f;
    const float start = shown ? pick.start : 0.0f;
    const std::uint64_t slot = frame.roster.entries[i].slot;
    // Slots from kBackdropSlot up name a set of elements, and lower ones index the worlds
    // directly. Indices out of range on either side are skipped.
    if (slot >= wd::kBackdropSlot) {
      const std::uint64_t set = slot - wd::kBackdropSlot;
      if (set >= frame.set_members.size()) continue;
      for (const std::size_t e : frame.set_members[set])
        if (e < frame.set_shares.size()) frame.set_shares[e] = share;
    } else if (slot < worlds.size()) {
      worlds[slot] = {.shown = shown ? 1u : 0u, .look = pick.look, .share = share, .start = start};
    }
  }
}

// The break asked by a forced "break" world, in the director's bars.
float forced_break(const wd::WorldDirector& director, const wd::Override& chain, float beat) {
  const auto* to = std::get_if<wd::ToWorld>(&chain.link);
  if (!to || to->name != "break") return 0.0f;
  // The first hold value is cut down to whole groups of four, with four as the least: 7 gives 4
  // and 11 gives 8.
  const std::uint32_t size = director.world_break.hold[0];
  const float bars = size < 5 ? 4.0f : static_cast<float>(size / 4 * 4);
  // The forced break starts on the next whole beat, so one asked at beat 8.2 counts from 9.
  return fw::break_amount(std::ceil(to->at), bars, director.world_break.ease_beats, beat);
}

void force_model_off(DirectorFrame& frame, core::fx_channels::Forced& forced, bool shown, float beat) {
  const std::uint8_t s = shown ? 1 : 0;
  // The command goes out only when the state changes, so it is not issued again on each frame. A
  // stored 2 matches neither state and lets the first call through.
  if (frame.model_off != 2 && frame.model_off == s) return;
  frame.model_off = s;
  forced.force(Channel::ModelOff, !shown, 1.0f, beat);
}

// With `on` false there is no target palette and the colours carry no meaning.
struct Target {
  WorldColours colours{};
  bool on = false;
};

// Fixes the outside colours per palette block: those present when a block is first seen serve for
// all of it, even if the outside colours change meanwhile. The caller must have checked that both
// the director and the outside colours are set.
Target outside_target(DirectorFrame& frame, float beat) {
  const wd::WorldDirector& director = *frame.director;
  const fw::WorldPalette& palette = director.world_palette;
  // Four beats make a bar, so beat 9 lies in bar 2; beats below zero count as bar 0.
  const fw::PaletteBlock id =
      fw::block_at(palette, frame.seed, base::saturate_cast<std::uint32_t>(std::max(beat, 0.0f) / 4.0f));
  const bool known = std::ranges::any_of(frame.recent, [&](const RecentBlock& r) { return r.block == id; });
  if (!known) {
    // Two blocks are remembered and the older one makes way, so the previous block's colours are
    // still at hand while a new one begins.
    if (frame.recent.size() == 2) frame.recent.erase(frame.recent.begin());
    frame.recent.push_back({id, *frame.outside});
  }
  // Answers for a block start beat from memory alone; a block that is no longer or not yet
  // remembered has no colours.
  const auto provider = [&](float block_start_beat) -> std::optional<fw::WorldColors> {
    const auto bar = base::saturate_cast<std::uint32_t>(std::max(block_start_beat, 0.0f) / 4.0f);
    const fw::PaletteBlock at = fw::block_at(palette, frame.seed, bar);
    for (const RecentBlock& r : frame.recent)
      if (r.block == at) return r.colours;
    return std::nullopt;
  };
  const std::optional<fw::WorldColors> colours = fw::palette_at(palette, frame.seed, provider, beat);
  return colours ? Target{from_core(*colours), true} : Target{};
}

Target plan_target(const DirectorFrame& frame, float beat) {
  const auto& sets = frame.plan->palettes.sets;
  const std::optional<core::fx_channels::PaletteBlend> blend =
      core::fx_channels::palette_at(frame.plan->palettes, frame.plan->seed, beat);
  // A blend that names a missing set gives no target, which keeps the two lookups below within
  // range.
  if (!blend || blend->from >= sets.size() || blend->to >= sets.size()) return {};
  return {mix(world_colours_from(sets[blend->from]), world_colours_from(sets[blend->to]), blend->blend), true};
}

// The director's own colour sets turn block by block, unless the colours
// come from outside.
bool rotates(const wd::WorldDirector& director) {
  return director.world_palette.source != fw::PaletteSource::Dmx && !director.world_palette.sets.empty();
}

// The director's block of its own sets (no palette program feeds the blocks here).
Target rotation_target(const DirectorFrame& frame, float beat) {
  const fw::PaletteProvider no_program = [](float) -> std::optional<fw::WorldColors> { return std::nullopt; };
  const std::optional<fw::WorldColors> colours =
      fw::palette_at(frame.director->world_palette, frame.seed, no_program, beat);
  return colours ? Target{from_core(*colours), true} : Target{};
}

// Order of preference: outside colours, the director's own sets, then the scene's palette plan. A
// director set to outside colours while none arrive falls through to the plan, because rotates()
// rejects that source.
Target palette_target(DirectorFrame& frame, float beat) {
  if (frame.director && frame.director->world_palette.source == fw::PaletteSource::Dmx && frame.outside)
    return outside_target(frame, beat);
  if (frame.director && rotates(*frame.director)) return rotation_target(frame, beat);
  if (frame.plan) return plan_target(frame, beat);
  return {};
}

bool in_set(const DirectorFrame& frame, std::size_t element) {
  return std::ranges::any_of(frame.set_members,
                             [&](const std::vector<std::size_t>& set) { return std::ranges::find(set, element) != set.end(); });
}

bool same_request(const PaletteRequest& a, const PaletteRequest& b) {
  // The set number counts only for a pinned request. A different start beat makes a new request
  // even for the same set, which restarts the fade.
  return a.kind == b.kind && (a.kind != 1 || a.set == b.set) && a.start == b.start;
}

// The colours a pinned set asks for, when the set exists.
std::optional<WorldColours> pinned_colours(const DirectorFrame& frame, std::uint64_t set) {
  const std::vector<std::vector<std::string>>* sets = nullptr;
  // The director's own sets come before the plan's, and a set number past the end is not looked up
  // in the other list.
  if (!frame.director->world_palette.sets.empty()) sets = &frame.director->world_palette.sets;
  else if (frame.plan) sets = &frame.plan->palettes.sets;
  if (!sets || set >= sets->size()) return std::nullopt;
  return world_colours_from((*sets)[set]);
}

// The chain settled with no director on the stage: under the last director
// that settled it, else down to its last command, so the commands of a long
// show do not pile up while no director reads them.
void settle_undirected(core::fx_channels::Forced& forced, float beat) {
  if (const std::optional<wd::Basis>& basis = forced.world_basis)
    wd::settle(basis->director, basis->seed, basis->roster, forced.world, beat);
  else
    wd::keep_last_command(forced.world);
}

// Keeps a copy of what settle needs, so settle_undirected can still use it once the director is
// gone. The comparison avoids a fresh copy on frames where nothing changed.
void remember_basis(const DirectorFrame& frame, core::fx_channels::Forced& forced) {
  const std::optional<wd::Basis>& kept = forced.world_basis;
  if (kept && kept->seed == frame.seed && kept->director == *frame.director &&
      kept->roster.entries == frame.roster.entries)
    return;
  forced.world_basis = wd::Basis{*frame.director, frame.seed, frame.roster};
}

}  // namespace

PaletteRequest palette_request(const core::fx_channels::Forced& forced) {
  using core::fx_channels::PaletteOverride;
  switch (forced.palette) {
    case PaletteOverride::Auto: return {0, 0, forced.palette_beat};
    case PaletteOverride::Pinned: return {1, forced.palette_set, forced.palette_beat};
    // No override leaves the switch and returns the default request.
    case PaletteOverride::None: break;
  }
  return {};
}

WorldColours world_colours_from(const std::vector<std::string>& colours) {
  WorldColours out{kWhite, kWhite, kWhite, kWhite};
  if (colours.empty()) return out;
  for (std::size_t k = 0; k < 4; ++k) {
    // A short list repeats, so two colours A and B fill the slots as A, B, A, B. Text that does
    // not parse leaves its slot white.
    const auto parsed = core::scene::parse_hex(colours[k % colours.size()]);
    if (parsed) out[k] = frame::math::vec3(*parsed);
  }
  return out;
}

// Finds the palette that should run now, then fades to it from what was on screen when the request
// last changed. The result stays in frame.block, which is also the origin of the next fade, so
// this runs once per frame with the current beat.
void world_palette_frame(DirectorFrame& frame, const PaletteRequest& request, float beat) {
  Target target = palette_target(frame, beat);
  // This kind takes the target as it is, with no fade of its own, even when the target is off.
  if (request.kind == 2) {
    frame.block = {target.on, target.colours};
    return;
  }
  if (!frame.memory || !same_request(frame.memory->request, request)) {
    // The fade starts from the block drawn last, so a request that arrives in the middle of a fade
    // does not jump. If nothing was on, the origin is the target itself.
    const prep::WorldPaletteState origin = frame.block.on ? frame.block : prep::WorldPaletteState{target.on, target.colours};
    // The fade waits for a whole beat: a request at 12.3 holds the origin until 13.
    frame.memory = PaletteMemory{request, origin, std::ceil(request.start)};
  }
  float fade = 1.0f;
  if (frame.director) {
    // The floor keeps the division below finite; a fade of 0 beats becomes an almost instant
    // change.
    fade = std::max(frame.director->world_palette.fade_beats, 0.0001f);
    if (request.kind == 1) {
      // A pinned set that does not exist leaves the running target in place. Without a director
      // this lookup is skipped and the fade lasts one beat.
      if (const std::optional<WorldColours> pinned = pinned_colours(frame, request.set)) target = {*pinned, true};
    }
  }
  const prep::WorldPaletteState& origin = frame.memory->origin;
  // Negative before the start beat, which the ramp clamps to 0. With start 13 and a fade of 4
  // beats, beat 14 gives 0.15625.
  const float e = smooth01((beat - frame.memory->start_beat) / fade);
  // Mixing needs colours on both sides. A target without an origin appears at once, and with no
  // target the origin stays.
  if (e < 1.0f && target.on && origin.on) frame.block = {true, mix(origin.colours, target.colours, e)};
  else if (target.on) frame.block = {true, target.colours};
  else frame.block = origin;
}

// The order matters: the command chain is settled first, then the pick is read from it, then
// worlds, model and palette follow. Without a director just the chain is settled, so the world
// rows and the palette block keep their last values.
void world_director_frame(DirectorFrame& frame, core::fx_channels::Forced& forced, std::vector<WorldState>& worlds,
                          float beat) {
  if (!frame.director) {
    settle_undirected(forced, beat);
    return;
  }
  remember_basis(frame, forced);
  const wd::WorldDirector& director = *frame.director;
  wd::settle(director, frame.seed, frame.roster, forced.world, beat);
  const wd::WorldPick pick = wd::now(director, frame.seed, frame.roster, forced.world, beat);
  // When the pick is not a world, its index must not be read as a roster entry; show_members then
  // clears all shares it can reach.
  const bool member = pick.kind == wd::SegmentKind::World;
  show_members(frame, pick, member, worlds);
  if (face_world_mode(director)) {
    float level = fw::break_at(director.world_break, frame.seed, beat);
    const float forced_level = forced_break(director, forced.world, beat);
    // The stronger of the scheduled and the forced break wins, and a NaN from the forced one is
    // ignored.
    if (!std::isnan(forced_level)) level = std::max(level, forced_level);
    frame.break_level = level;
    // The model goes off once the break reaches half strength.
    force_model_off(frame, forced, level < 0.5f, beat);
  } else {
    const wd::TravelState t = wd::travel(director, frame.seed, frame.roster, forced.world, beat);
    // During a travel the model shows unless the travel started from the face. Otherwise it shows
    // when the pick is not a world and has some weight.
    const bool shown = t.progress > 0.0f ? !t.from_face : (!member && pick.weight > 0.0f);
    force_model_off(frame, forced, shown, beat);
    // Outside face-world mode the palette needs an override or rotating director sets; without
    // either, frame.block stays untouched and the scene's plan is not applied.
    if (forced.palette == core::fx_channels::PaletteOverride::None && !rotates(director)) return;
  }
  world_palette_frame(frame, palette_request(forced), beat);
}

bool face_world_mode(const wd::WorldDirector& director) { return director.backdrop; }

WorldState world_row(const DirectorFrame& frame, std::span<const WorldState> worlds, std::size_t world) {
  if (!frame.director || world >= worlds.size()) return kUndirected;
  const WorldState& own = worlds[world];
  // A world shown in its own right keeps its row. Otherwise a world whose element belongs to a set
  // takes that set's share, with the other fields at their defaults.
  if (own.shown != 0 || world >= frame.world_elements.size()) return own;
  const std::size_t element = frame.world_elements[world];
  if (element >= frame.set_shares.size() || !in_set(frame, element)) return own;
  return {.share = frame.set_shares[element]};
}

std::vector<float> element_shows(const DirectorFrame& frame) {
  if (!frame.director) return {};
  // Elements that belong to no set stay at full show; members take the share show_members stored.
  // Without a director the list is empty.
  std::vector<float> shows(frame.set_shares.size(), 1.0f);
  for (const std::vector<std::size_t>& set : frame.set_members)
    for (const std::size_t e : set)
      if (e < shows.size()) shows[e] = frame.set_shares[e];
  return shows;
}

prep::FaceWorldFocus break_focus(const DirectorFrame& frame) {
  if (!frame.director || !face_world_mode(*frame.director)) return {};
  const fw::WorldBreak& lens = frame.director->world_break;
  return {.on = true, .weight = frame.break_level, .aperture = lens.aperture, .focus = lens.focus};
}

// Works out the wanted pair of shares, the face level first and the grid second, and lets the swap
// glide toward it. The state must be kept between frames, since both the glide and the last beat
// live in it.
std::array<float, 2> grid_swap_frame(BgGridState& state, const core::features::MusicFrame& music) {
  const float beat = music.beat;
  const float level = std::clamp(state.face_level, 0.0f, 1.0f);
  std::array<float, 2> pair{level, 0.0f};
  if (state.grid) {
    // Placements 0 to 2 fix the pair at full shares and ignore both levels; other values follow
    // the grid's own mode.
    if (state.placement == 0) pair = {1.0f, 0.0f};
    else if (state.placement == 1) pair = {0.0f, 1.0f};
    else if (state.placement == 2) pair = {1.0f, 1.0f};
    else {
      const float k = std::clamp(state.grid->visible, 0.0f, 1.0f);
      pair = {level, k};
      // In swap mode one side is at zero while the other has its level; other modes keep both
      // levels together.
      if (state.grid->mode == core::bggrid::BgMode::Swap)
        pair = core::bggrid::swap_target(state.seed, *state.grid, beat).swap ? std::array{0.0f, k}
                                                                                 : std::array{level, 0.0f};
    }
  }
  // The first frame, or a jump back of more than half a beat, takes the pair at once instead of
  // gliding. After beat 20, a step to 19.6 carries on, while 19.4 starts afresh.
  if (!state.started || beat < state.last_beat - 0.5f) {
    state.swap = core::bggrid::GridSwap::held(pair);
    state.started = true;
  } else {
    state.swap.cue(beat, pair);
  }
  state.last_beat = beat;
  state.shares = state.swap.at(beat);
  return state.shares;
}

}  // namespace render::cine::drive
