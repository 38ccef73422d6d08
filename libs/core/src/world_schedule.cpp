/*
 * Lays out the automatic sequence of segments, each showing a world or the face, from the seed,
 * the roster and the director's settings. start makes the first segment and advance replaces it
 * with the next, so at_bar reaches a bar by replaying from the start. auto_at also looks one
 * segment ahead to work out the fade at the end. Draws come in a fixed order from a running value,
 * so adding or moving one changes what existing seeds show.
 */
#include "core/world_schedule.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/splitmix.hpp"
#include "director_walk.hpp"

namespace core::world_director {
namespace {

constexpr std::uint64_t kStartSalt = 0x83517D5A697991B6ull;
constexpr std::uint64_t kNoWorld = std::numeric_limits<std::uint64_t>::max();

std::uint32_t saturated(std::uint64_t bars) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(bars, DirectorSchedule::kNever));
}

// A look of an `n`-look world other than `last` (when `last` is one of
// them); look 0 without a draw when there is no other.
std::uint64_t fresh_look(std::uint64_t last, std::uint64_t n, std::uint64_t& draws) {
  if (n < 2) return 0;
  const std::uint64_t r = next_draw(draws);
  // Counting on from `last` by 1 to n - 1 places can never land on it again. With n = 4, last = 2
  // and r = 4 the result is (3 + 1) % 4 = 0.
  return last < n ? (last + 1 + r % (n - 1)) % n : r % n;
}

}  // namespace

bool same_shown(const WorldPick& a, const WorldPick& b) {
  if (a.kind != b.kind) return false;
  // Index and look matter only for worlds. The fade level and the start are not compared.
  return a.kind == SegmentKind::Face || (a.index == b.index && a.look == b.look);
}

// The sum is made in 64 bits so that a very long segment stops at kNever and does not wrap.
std::uint32_t Segment::end() const { return saturated(std::uint64_t{start} + length); }

DirectorSchedule DirectorSchedule::start(const WorldDirector& director, std::uint64_t seed, const Roster& roster) {
  std::uint64_t draws = splitmix64(seed ^ kStartSalt);
  const std::size_t count = roster.count();
  const std::uint64_t index = count > 0 ? next_draw(draws) % count : 0;
  const std::uint64_t look = next_draw(draws) % (count > 0 ? roster.looks(index) : 1);
  const std::uint32_t phrases = phrase_draw(director.change_bars, draws);
  const std::uint32_t face = phrase_draw(director.face_every, draws);

  DirectorSchedule state;
  state.ended_at.fill(kNever);
  state.last_look.fill(kNoLook);
  state.next_face = saturated(std::uint64_t{face} * 4);
  if (count > 0) {
    state.segment = {SegmentKind::World, index, look, 0, saturated(std::uint64_t{phrases} * 4), EntryStyle::Cut};
    state.has_last = true;
    state.last_world = index;
    state.last_look[index] = look;
  } else {
    // With no worlds the face holds from bar 0, and advance leaves this segment as it is.
    state.segment = {SegmentKind::Face, 0, 0, 0, 0x7FFFFFFF, EntryStyle::Face};
  }
  return state;
}

void DirectorSchedule::advance(const WorldDirector& director, std::uint64_t seed, const Roster& roster) {
  const std::size_t count = roster.count();
  if (count == 0) return;
  const std::uint32_t end = segment.end();
  const bool after_world = segment.kind == SegmentKind::World;
  if (after_world) ended_at[segment.index] = end;
  // Seeding from the bar where the new segment begins gives each segment its own draws, whatever
  // number the one before used.
  std::uint64_t draws = splitmix64(rotl32(keyed_hash(kSegmentKey, end)) ^ seed);

  // The face waits for the first world segment that ends at or after next_face, and it never
  // follows itself.
  if (director.face && !director.backdrop && after_world && end >= next_face) {
    const std::uint32_t hold = phrase_draw(director.face_hold, draws);
    const std::uint32_t every = phrase_draw(director.face_every, draws);
    segment = {SegmentKind::Face, 0, 0, end, saturated(std::uint64_t{hold} * 4), EntryStyle::Face};
    // The next wait counts from the end of the hold. With end 32, hold 2 and every 4, the face
    // lasts until bar 40 and next_face is 32 + 8 + 16 = 56.
    next_face = saturated(std::uint64_t{end} + 4 * std::uint64_t{hold} + 4 * std::uint64_t{every});
    return;
  }

  const std::uint32_t phrases = phrase_draw(director.change_bars, draws);
  const float coin = unit_float(next_draw(draws));

  // Picks a world other than `excluded`, rested ones first.
  const auto pick = [&](std::uint64_t excluded) -> std::uint64_t {
    const auto rested = [&](std::size_t i) {
      const std::uint64_t ready = std::uint64_t{ended_at[i]} + director.cooldown;
      // A world that ended at bar 16 with a cooldown of 8 is rested from bar 24. One not shown yet
      // is rested, and so is one whose ready bar would lie past kNever.
      return ended_at[i] == kNever || ready > kNever || ready <= end;
    };
    std::size_t eligible = 0;
    for (std::size_t i = 0; i < count; ++i) eligible += (i != excluded && rested(i)) ? 1 : 0;
    if (eligible > 0) {
      std::uint64_t k = next_draw(draws) % eligible;
      // `k--` runs only for worlds that pass the tests before it, so this stops at the k-th
      // eligible one.
      for (std::size_t i = 0; i < count; ++i)
        if (i != excluded && rested(i) && k-- == 0) return i;
    }
    // After the face a lone world comes back although it is the excluded one.
    if (!after_world && count == 1) return 0;
    // No world is rested, so the cooldown is ignored and only the exclusion still holds.
    const std::size_t others = count - (excluded < count ? 1 : 0);
    std::uint64_t k = next_draw(draws) % std::max<std::size_t>(1, others);
    for (std::size_t i = 0; i < count; ++i)
      if (i != excluded && k-- == 0) return i;
    return 0;
  };

  std::uint64_t world = 0;
  std::uint64_t look = 0;
  EntryStyle entry = EntryStyle::Cut;
  const std::uint64_t current = segment.index;
  // One coin settles both questions. With transform 0.2 and variation 0.3, a coin under 0.2
  // transforms, one from there to 0.5 varies, and a higher one changes world. A lone world stays
  // whatever the coin, even with a single look.
  if (after_world &&
      (count == 1 || (roster.looks(current) >= 2 && coin < director.variation + director.transform))) {
    world = current;
    look = fresh_look(last_look[current], roster.looks(current), draws);
    entry = coin < director.transform ? EntryStyle::Transform : EntryStyle::Variation;
  } else {
    // After the face, the world shown before it is excluded, so the face does not lead back to the
    // same world when there is another.
    world = pick(after_world ? current : (has_last ? last_world : kNoWorld));
    look = fresh_look(last_look[world], roster.looks(world), draws);
  }
  last_look[world] = look;
  has_last = true;
  last_world = world;
  segment = {SegmentKind::World, world, look, end, saturated(std::uint64_t{phrases} * 4), entry};
}

DirectorSchedule DirectorSchedule::at_bar(const WorldDirector& director, std::uint64_t seed, const Roster& roster,
                                          std::uint32_t bar) {
  if (bar >= kTopBar) bar = 0;
  DirectorSchedule state = start(director, seed, roster);
  if (roster.count() == 0) return state;
  while (state.segment.end() <= bar) state.advance(director, seed, roster);
  return state;
}

WorldPick auto_at(const WorldDirector& director, std::uint64_t seed, const Roster& roster, float beat) {
  float bars = bars_of(beat);
  const DirectorSchedule state = DirectorSchedule::at_bar(director, seed, roster, bar(bars));
  // at_bar has already wrapped its bar to 0, and the fades below must be measured from that same
  // position.
  if (bar(bars) >= kTopBar) bars = 0.0f;
  DirectorSchedule next = state;
  next.advance(director, seed, roster);

  const Segment& now = state.segment;
  const float start = static_cast<float>(now.start);
  const float length = static_cast<float>(now.length);
  // Half the length is the most a fade may take, so the rise is over before the fall begins: 8
  // bars with a transition of 6 fade over 4.
  const float fade = std::fmin(std::fmax(director.transition_bars, 0.001f), length / 2.0f);
  // A Transform keeps the level up on both sides of its boundary: no rise in its own segment and
  // no fall in the one before it.
  const float rise = now.entry == EntryStyle::Transform ? 1.0f : (bars - start) / fade;
  const float fall = next.segment.entry == EntryStyle::Transform ? 1.0f : (start + length - bars) / fade;
  return {now.kind, now.index, now.look, rise_fall(rise, fall), start};
}

}  // namespace core::world_director
