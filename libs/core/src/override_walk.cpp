/*
 * Works out the pick and the travel state at a beat when a chain of commands lies over the
 * schedule. The chain runs from the newest command down to a base, which is either a settled pick
 * or the schedule itself. `ChainWalk` lays the links out in an array and climbs from the base up,
 * giving each command the pick that the links beneath it showed at the command's own bar.
 * `ScheduleMemo` keeps the last schedule answers, so links that ask for the same beat in a row
 * share one evaluation.
 */
#include "override_walk.hpp"

#include <cmath>
#include <numbers>
#include <type_traits>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/splitmix.hpp"
#include "director_walk.hpp"

namespace core::world_director {
namespace {

constexpr std::uint64_t kLookSalt = 0x77;

float fade_of(const WorldDirector& director) { return std::fmax(director.transition_bars, 0.001f); }

WorldPick with_weight(WorldPick pick, float weight) {
  pick.weight = weight;
  return pick;
}

// The pick `from` with its weight rising to 1 from bar `at`.
WorldPick rising(const WorldPick& from, float bars, float at, float fade) {
  return with_weight(from, from.weight + (1.0f - from.weight) * smooth((bars - at) / fade));
}

WorldPick base_pick(ScheduleMemo& memo, const Override& base, float beat) {
  if (const auto* settled = std::get_if<Settled>(&base.link)) return settled->pick;
  return memo.pick(beat);
}

TravelState base_flight(ScheduleMemo& memo, const Override& base, float beat) {
  if (const auto* settled = std::get_if<Settled>(&base.link)) return resting(settled->distance);
  return memo.flights(beat);
}

// The pick at `beat` of a command link that reads `below` under it.
WorldPick pick_over(ScheduleMemo& memo, const Override& link, const WorldPick& below, float beat) {
  const float bars = bars_of(beat);
  const float fade = fade_of(memo.director);
  const float at = link.command()->at;
  if (std::holds_alternative<Hold>(link.link)) return rising(below, bars, at, fade);

  if (std::holds_alternative<Release>(link.link)) {
    const WorldPick scheduled = memo.pick(beat);
    // The same thing is already shown, so only the weight moves, with no dip to 0.
    if (same_shown(below, scheduled))
      return with_weight(scheduled, below.weight + (scheduled.weight - below.weight) * smooth((bars - at) / fade));
    // Otherwise the old pick fades out before the scheduled one comes in: released at bar 8 with a
    // fade of 2, it falls over bars 8 to 10 and the schedule rises over 10 to 12.
    if (bars < at + fade) return with_weight(below, below.weight * (1.0f - smooth((bars - at) / fade)));
    const float rise = (bars - at - fade) / fade;
    // The cap by the schedule's own weight lets a fade within the schedule show through. A rise
    // that is not a number leaves that weight as it is.
    return with_weight(scheduled, std::isnan(rise) ? scheduled.weight : std::fmin(scheduled.weight, smooth(rise)));
  }

  const Jump jump = jump_over(memo, link, below);
  // With a flight the pick changes halfway through it, so a command at bar 8.5 flying 2 bars from
  // bar 9 switches at bar 10; without one it changes after a full fade-out.
  const float switch_bar =
      jump.travel ? jump.travel_bar + flight_bars(memo.director.travel_bars) / 2.0f : at + fade;
  const WorldPick target{jump.kind, jump.index, jump.look, 0.0f, switch_bar};
  if (same_shown(target, jump.from)) return rising(jump.from, bars, at, fade);
  if (bars < switch_bar)
    return with_weight(jump.from, jump.from.weight * (1.0f - smooth((bars - at) / (switch_bar - at))));
  return with_weight(target, smooth((bars - switch_bar) / fade));
}

// The flight at `beat` of a command link over the distance `base` the
// chain below had covered at the link's bar.
TravelState flight_over(ScheduleMemo& memo, const Override& link, const std::optional<Jump>& jump, float base,
                        float beat) {
  const float bars = bars_of(beat);
  if (std::holds_alternative<Release>(link.link)) {
    TravelState scheduled = memo.flights(beat);
    // Shifts the schedule's distance so that it carries on from `base` without a step: base 30,
    // with 50 at the release and 62 now, gives 42.
    scheduled.distance = base - memo.flights(4.0f * link.command()->at).distance + scheduled.distance;
    return scheduled;
  }
  if (!jump || !jump->travel) return resting(base);
  const float first = jump->travel_bar;
  const float length = flight_bars(memo.director.travel_bars);
  if (bars < first) return resting(base);
  if (bars < first + length) {
    const float x = (bars - first) / length;
    return flying(x, first, base + travel_share(x) * memo.director.travel_distance,
                  jump->from.kind == SegmentKind::Face);
  }
  return resting(base + memo.director.travel_distance);
}

template <typename T, typename Key, typename Make>
T remembered(std::optional<std::pair<Key, T>>& slot, Key key, Make&& make) {
  // The slot holds one answer, which a new key overwrites. A NaN beat never equals itself and is
  // worked out again each time.
  if (!slot || slot->first != key) slot.emplace(key, make());
  return slot->second;
}

}  // namespace

ScheduleMemo::ScheduleMemo(const WorldDirector& director, std::uint64_t seed, const Roster& roster)
    : director(director), seed(seed), roster(roster) {}

WorldPick ScheduleMemo::pick(float beat) {
  return remembered(pick_, beat, [&] { return auto_at(director, seed, roster, beat); });
}

TravelState ScheduleMemo::flights(float beat) {
  return remembered(flights_, beat, [&] { return travel_at(director, seed, roster, beat); });
}

Segment ScheduleMemo::after(std::uint32_t bar) {
  return remembered(after_, bar, [&] {
    DirectorSchedule state = DirectorSchedule::at_bar(director, seed, roster, bar);
    state.advance(director, seed, roster);
    return state.segment;
  });
}

std::optional<std::uint64_t> roster_index(const Roster& roster, std::string_view name) {
  for (std::uint64_t index = 0; index < roster.count(); ++index)
    if (roster.entries[index].name == name) return index;
  return std::nullopt;
}

bool passes_through(const Roster& roster, const Override& link) {
  const auto* to_world = std::get_if<ToWorld>(&link.link);
  // An unknown world name changes nothing, so the walk reads past the link to what is below;
  // "face" needs no roster entry.
  return to_world != nullptr && to_world->name != "face" && !roster_index(roster, to_world->name);
}

bool jumps(const Roster& roster, const Override& link) {
  return std::holds_alternative<Next>(link.link) || std::holds_alternative<ToFace>(link.link) ||
         (std::holds_alternative<ToWorld>(link.link) && !passes_through(roster, link));
}

Jump jump_over(ScheduleMemo& memo, const Override& link, const WorldPick& from) {
  const WorldDirector& director = memo.director;
  const float at = link.command()->at;
  const bool flies = director.travel && !director.backdrop;
  // The flight waits for the next whole bar: 8.5 gives 9, and 8 stays 8.
  Jump jump{.from = from, .travel_bar = std::ceil(at), .at = at};
  const bool from_face = from.kind == SegmentKind::Face;
  const auto* to_world = std::get_if<ToWorld>(&link.link);

  if (std::holds_alternative<ToFace>(link.link) || (to_world != nullptr && to_world->name == "face")) {
    jump.kind = SegmentKind::Face;
    jump.travel = flies && !from_face;
  } else if (to_world != nullptr) {
    const std::uint64_t index = roster_index(memo.roster, to_world->name).value_or(0);
    const std::uint64_t n = memo.roster.looks(index);
    jump.index = index;
    // Asking for the world already shown moves to its next look, 2 of 3 wrapping to 0. Otherwise
    // the look is hashed from the bar and the seed, so each reading of the command finds the same
    // one.
    if (n >= 2 && !from_face && from.index == index)
      jump.look = (from.look + 1) % n;
    else
      jump.look = splitmix64(splitmix64(rotl32(keyed_hash(kSegmentKey, bar(at))) ^ memo.seed ^ kLookSalt)) % n;
    jump.travel = flies && from_face;
  } else {
    const Segment next = memo.after(bar(at));
    jump.kind = next.kind;
    jump.index = next.index;
    jump.look = next.look;
    // Flights run only between the face and a world, not from one world to another.
    jump.travel = flies && from_face != (jump.kind == SegmentKind::Face);
  }
  return jump;
}

ChainWalk::ChainWalk(const WorldDirector& director, std::uint64_t seed, const Roster& roster, const Override& chain)
    : memo_(director, seed, roster) {
  // Counts the base as well, the one link without a command.
  std::size_t depth = 1;
  for (const Override* link = &chain; link->command() != nullptr; link = link->command()->previous.get()) ++depth;
  if (depth <= kInline) {
    links_ = std::span(inline_).first(depth);
  } else {
    // `links_` views this vector, so it must not be resized afterwards.
    spilled_.resize(depth);
    links_ = spilled_;
  }
  const Override* link = &chain;
  for (Entry& entry : links_) {
    entry.link = link;
    if (const Command* command = link->command()) link = command->previous.get();
  }
}

template <typename AtLink>
ChainWalk::Reader ChainWalk::climb(AtLink&& at_link) {
  Reader reader{.index = links_.size() - 1, .below = {}};
  // Starts one above the base, which `reader` already stands for; a chain of only the base skips
  // the loop.
  for (std::size_t i = links_.size() - 1; i-- > 0;) {
    const Override& link = *links_[i].link;
    if (passes_through(memo_.roster, link)) {
      at_link(i, std::optional<WorldPick>{});
      continue;
    }
    // Read once at the command's own bar and kept in the reader, so a pick costs one evaluation
    // per link instead of a nested walk.
    const WorldPick below = value(reader, 4.0f * link.command()->at);
    at_link(i, std::optional(below));
    reader = {i, below};
  }
  return reader;
}

WorldPick ChainWalk::value(const Reader& reader, float beat) {
  ++steps_;
  const Override& link = *links_[reader.index].link;
  if (reader.index + 1 == links_.size()) return base_pick(memo_, link, beat);
  return pick_over(memo_, link, reader.below, beat);
}

WorldPick ChainWalk::pick(float beat) {
  return value(climb([](std::size_t, const std::optional<WorldPick>&) {}), beat);
}

TravelState ChainWalk::flight(float beat) {
  float asked = beat;
  for (Entry& entry : links_) {
    const Command* command = entry.link->command();
    // A link not yet there, or one that shows what is below it, has no
    // flight of its own either.
    entry.visited = command == nullptr || (command->at <= bars_of(asked) && !passes_through(memo_.roster, *entry.link));
    if (!entry.visited) continue;
    entry.travel_beat = asked;
    // What lies below matters only up to this command's bar: at beat 40 over a command at bar 8,
    // the base is asked about beat 32.
    if (command != nullptr) asked = 4.0f * command->at;
  }
  const Entry& base = links_.back();
  TravelState last = base_flight(memo_, *base.link, base.travel_beat);
  ++steps_;
  climb([&](std::size_t i, const std::optional<WorldPick>& below) {
    const Entry& entry = links_[i];
    // The climb still passes links not yet reached, but they add no distance.
    if (!entry.visited) return;
    ++steps_;
    std::optional<Jump> jump;
    if (below && jumps(memo_.roster, *entry.link)) jump = jump_over(memo_, *entry.link, *below);
    last = flight_over(memo_, *entry.link, jump, last.distance, entry.travel_beat);
  });
  return last;
}

}  // namespace core::world_director
