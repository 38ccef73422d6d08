// The world director's roster and automatic schedule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "core/scene.hpp"
#include "core/splitmix.hpp"
#include "director_fixtures.hpp"
#include "test_support/float_specials.hpp"

namespace {

using core_test::roster_of;
using core_test::segments;
using core::world_director::DirectorSchedule;
using core::world_director::Roster;
using core::world_director::Segment;
using core::world_director::WorldDirector;
using core::world_director::auto_at;
using core::world_director::EntryStyle;
using core::world_director::kBackdropSlot;
using core::world_director::RosterEntry;
using core::world_director::SegmentKind;
using core::world_director::WorldPick;
using namespace core;

using test_support::kInf;

// Without the face each segment is a world, so tests can count lengths and repeats without
// filtering.
WorldDirector faceless() {
  WorldDirector director;
  director.face = false;
  return director;
}

// A default Held is enough to count as held, which leaves the tunnel three looks instead of four.
tunnel::FractalTunnel held_tunnel() {
  tunnel::FractalTunnel held;
  held.held = tunnel::Held{};
  return held;
}

TEST(WorldRoster, CountsEveryWorldAndTakesLooksFromTheWorldLogic) {
  scene::Scene scene;
  // The vfx element is no world and takes no ordinal, so the prism field gets slot 1 although it
  // is the scene's third element. The two tunnels share a name but differ in looks, as only the
  // first is held.
  scene.elements = {march::MarchWorld{}, vfx::Vfx{}, prism::PrismField{}, held_tunnel(), tunnel::FractalTunnel{}};
  WorldDirector director;
  // Sets follow the worlds in the roster, with one look each and slots counted from kBackdropSlot.
  // An empty set still gets its entry.
  director.sets = {{"stars", {"vfx"}}, {"break", {}}};
  EXPECT_EQ(world_director::Roster::of(scene, director).entries,
            (std::vector<RosterEntry>{{"march_world", 0, 1},
                                      {"prism_field", 1, 4},
                                      {"fractal_tunnel", 2, 3},
                                      {"fractal_tunnel", 3, 4},
                                      {"stars", kBackdropSlot, 1},
                                      {"break", kBackdropSlot + 1, 1}}));

  // A filtered-out world still takes its ordinal; sets are filtered by name.
  director.worlds = {"fractal_tunnel", "break"};
  EXPECT_EQ(world_director::Roster::of(scene, director).entries,
            (std::vector<RosterEntry>{
                {"fractal_tunnel", 2, 3}, {"fractal_tunnel", 3, 4}, {"break", kBackdropSlot + 1, 1}}));
}

TEST(WorldRoster, HoldsAtMostSixteenWorlds) {
  scene::Scene scene;
  // One field more than fits: slots 0 to 15 are taken, the seventeenth field is dropped, and the
  // set, which comes after the worlds, finds no room either.
  scene.elements.assign(17, prism::PrismField{});
  WorldDirector director;
  director.sets = {{"late", {}}};
  const Roster roster = world_director::Roster::of(scene, director);
  ASSERT_EQ(roster.entries.size(), 16u);
  EXPECT_EQ(roster.entries.back().slot, 15u);
}

TEST(WorldSchedule, AnswersTheSameWhateverWasAskedBefore) {
  const WorldDirector director;
  const Roster roster = roster_of({1, 4, 3});
  std::vector<WorldPick> forward;
  for (int beat = 0; beat < 2048; beat += 7) forward.push_back(auto_at(director, 5, roster, static_cast<float>(beat)));
  // Asks the same beats backwards. 2047 / 7 * 7 is 2044, the last beat of the forward pass, so `i`
  // starts at its last entry and both run down together.
  for (int beat = 2047 / 7 * 7, i = static_cast<int>(forward.size()) - 1; beat >= 0; beat -= 7, --i)
    EXPECT_EQ(auto_at(director, 5, roster, static_cast<float>(beat)), forward[i]) << beat;
}

TEST(WorldSchedule, WorldSegmentsLastTheDrawnWholePhrases) {
  struct Case {
    std::array<std::uint32_t, 2> change_bars;
    std::set<std::uint32_t> lengths;
  };
  // Both ends of the range are rounded up to whole phrases of four bars: [5, 7] leaves only 8 and
  // [1, 3] only 4, while [4, 16] allows 4, 8, 12 and 16.
  for (const Case& c : {Case{{4, 8}, {4, 8}}, Case{{5, 7}, {8}}, Case{{1, 3}, {4}}, Case{{4, 16}, {4, 8, 12, 16}}}) {
    WorldDirector director = faceless();
    director.change_bars = c.change_bars;
    std::set<std::uint32_t> seen;
    for (const Segment& segment : segments(director, 3, roster_of({1, 4, 3}), 4000)) seen.insert(segment.length);
    // Compares whole sets, so a length that is never drawn fails just as an unexpected one does.
    EXPECT_EQ(seen, c.lengths) << c.change_bars[0] << ", " << c.change_bars[1];
  }
}

TEST(WorldSchedule, ARangeWithoutAChoiceTakesNoDraw) {
  // With [5, 7] the first segment's length draws nothing, so the face
  // interval takes the third draw of the start stream (index, look, face).
  WorldDirector director;
  director.change_bars = {5, 7};
  for (std::uint64_t seed : {0ull, 7ull, 99ull}) {
    const std::uint64_t s0 = splitmix64(seed ^ 0x83517D5A697991B6ull);
    const auto state = DirectorSchedule::start(director, seed, roster_of({1, 4, 3}));
    EXPECT_EQ(state.segment.length, 8u);
    // The face is due after 8 to 16 phrases: a remainder of 0 gives bar 32, a remainder of 8 gives
    // bar 64. Had the fixed length used up a draw, the interval would come from the fourth draw
    // and not match.
    EXPECT_EQ(state.next_face, 4 * (8 + stream_draw(s0, 3) % 9)) << seed;
  }
}

TEST(WorldSchedule, AOneWorldRosterKeepsItsWorldAndChangesItsLook) {
  for (const bool face : {false, true}) {
    WorldDirector director;
    director.face = face;
    std::set<EntryStyle> entries;
    // No look of a four-look world can be 99, so the first comparison cannot fail by accident.
    std::uint64_t last_look = 99;
    for (const Segment& segment : segments(director, 11, roster_of({4}), 3000)) {
      if (segment.kind == SegmentKind::Face) continue;
      EXPECT_EQ(segment.index, 0u);
      // The first segment has no look before it, and a return from the face may bring the old look
      // back. In the other cases a one-world roster has to change its look, or nothing would seem
      // to happen.
      if (segment.start > 0 && segment.entry != EntryStyle::Cut) {
        EXPECT_NE(segment.look, last_look) << segment.start;
      }
      last_look = segment.look;
      if (segment.start > 0) entries.insert(segment.entry);
    }
    // After a face the world comes back cut; between world segments the coin
    // decides between a faded and an instant look change.
    EXPECT_TRUE(entries.contains(EntryStyle::Transform));
    EXPECT_TRUE(entries.contains(EntryStyle::Variation));
    EXPECT_EQ(entries.contains(EntryStyle::Cut), face);
  }
}

TEST(WorldSchedule, TheFaceComesAtTheFirstBoundaryAfterItsDrawnBarAndNotBackToTheSameWorld) {
  const WorldDirector director;
  const Roster roster = roster_of({1, 4, 3});
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    // `next_face` is a bar, not a segment number. With boundaries at bars 32 and 40 and a due bar
    // of 36, the face starts at 40.
    const std::uint32_t due = DirectorSchedule::start(director, seed, roster).next_face;
    const std::vector<Segment> walk = segments(director, seed, roster, 2000);
    std::size_t first_face = 0;
    while (walk[first_face].kind != SegmentKind::Face) ++first_face;
    EXPECT_GE(walk[first_face].start, due);
    // The segment before must have started too early for the face; otherwise an earlier boundary
    // was passed over.
    EXPECT_LT(walk[first_face - 1].start, due) << seed;
    for (std::size_t i = 1; i + 1 < walk.size(); ++i)
      if (walk[i].kind == SegmentKind::Face) {
        EXPECT_EQ(walk[i + 1].entry, EntryStyle::Cut);
        // Compares the worlds on both sides of a face. The bounds of the loop guarantee that both
        // neighbours exist.
        EXPECT_NE(walk[i + 1].index, walk[i - 1].index) << seed << " at bar " << walk[i].start;
      }
  }
}

TEST(WorldSchedule, ARestingWorldWaitsWhileAnotherCanBePicked) {
  WorldDirector director = faceless();
  // With both chances at zero a boundary cannot just change the look of the current world, so each
  // one picks a new world.
  director.variation = director.transform = 0.0f;
  const Roster roster = roster_of({1, 1, 1});
  bool repeat_without_rest = false;
  for (std::uint64_t seed = 0; seed < 60; ++seed) {
    // A rest longer than the 200 bars walked: no world recovers within the walk, which forces the
    // fallback once all three have been shown.
    director.cooldown = 1000;
    const auto rested = segments(director, seed, roster, 200);
    // The first three worlds are all different; later every world rests and
    // any but the one just shown follows.
    EXPECT_EQ((std::set<std::uint64_t>{rested[0].index, rested[1].index, rested[2].index}.size()), 3u) << seed;
    for (std::size_t i = 1; i < rested.size(); ++i) EXPECT_NE(rested[i].index, rested[i - 1].index);
    // Without a rest, an order such as 0, 1, 0 becomes possible. One seed need not show it, so the
    // flag gathers over all 60.
    director.cooldown = 0;
    const auto free = segments(director, seed, roster, 200);
    repeat_without_rest |= free[2].index == free[0].index;
  }
  EXPECT_TRUE(repeat_without_rest);
}

TEST(WorldSchedule, ACutJumpsBetweenNothingAndFull) {
  WorldDirector director;
  director.transition_bars = 0.0f;
  const Roster roster = roster_of({1, 4, 3});
  std::set<std::uint32_t> starts;
  for (const Segment& segment : segments(director, 2, roster, 600)) starts.insert(segment.start);
  for (float bars = 0.0f; bars < 600.0f; bars += 0.25f) {
    const WorldPick pick = auto_at(director, 2, roster, 4.0f * bars);
    // The cast cuts 8.25 down to 8, so the floor test is needed to accept only the bar line itself
    // as a boundary.
    const bool boundary = starts.contains(static_cast<std::uint32_t>(bars)) && bars == std::floor(bars);
    if (boundary) {
      // With no transition the weight may be either value on the bar line, but nothing between.
      EXPECT_TRUE(pick.weight == 0.0f || pick.weight == 1.0f) << bars;
    } else {
      EXPECT_EQ(pick.weight, 1.0f) << bars;
    }
  }
}

TEST(WorldSchedule, FadesInAndOutOverTheTransition) {
  const WorldDirector director;
  const Roster roster = roster_of({1, 1, 1});
  const auto walk = segments(director, 4, roster, 200);
  // The second segment has a neighbour on both sides, so its fade in and its fade out can both be
  // measured.
  const Segment& second = walk[1];
  const float start = static_cast<float>(second.start);
  EXPECT_EQ(auto_at(director, 4, roster, 4.0f * start).weight, 0.0f);
  // The transition is 1.5 bars, so 0.75 bars after the start and 0.75 bars before the end are both
  // half weight. The reported start stays at the segment's first bar throughout.
  EXPECT_NEAR(auto_at(director, 4, roster, 4.0f * (start + 0.75f)).weight, 0.5f, 1e-6f);
  EXPECT_EQ(auto_at(director, 4, roster, 4.0f * (start + 1.5f)).weight, 1.0f);
  EXPECT_NEAR(auto_at(director, 4, roster, 4.0f * (start + second.length - 0.75f)).weight, 0.5f, 1e-6f);
  EXPECT_EQ(auto_at(director, 4, roster, 4.0f * (start + 1.0f)).start, start);
}

TEST(WorldSchedule, BackdropModeHasNoFaceAndAnEmptyRosterIsAllFace) {
  WorldDirector backdrop;
  backdrop.backdrop = true;
  for (const Segment& segment : segments(backdrop, 9, roster_of({1, 4}), 5000))
    EXPECT_EQ(segment.kind, SegmentKind::World) << segment.start;
  // With nothing to pick from, the face is the only answer, also for a beat past the range of
  // bars.
  for (const float beat : {0.0f, 100.0f, 1e7f, kInf})
    EXPECT_EQ(auto_at(WorldDirector{}, 9, Roster{}, beat).kind, SegmentKind::Face) << beat;
}

TEST(WorldSchedule, TheTopOfTheBarRangeAnswersAtOnce) {
  const WorldDirector director;
  const Roster roster = roster_of({1, 4, 3});
  const WorldPick first = auto_at(director, 1, roster, 0.0f);
  // 4294967040 is the largest float below 2^32, so the last beat is the highest bar a 32-bit count
  // can take from a float. It answers like the beats far beyond it, with the pick of beat 0.
  for (const float beat : {kInf, 1e30f, 4.0f * 4294967040.0f}) EXPECT_EQ(auto_at(director, 1, roster, beat), first);
}

}  // namespace
