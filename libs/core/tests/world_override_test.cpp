// The show director's world commands over the schedule, and the travel
// between the face and a world.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/world_override.hpp"
#include "director_fixtures.hpp"
#include "test_support/float_specials.hpp"

namespace {

using core_test::roster_of;
using core_test::segments;
using namespace core::world_director;

using test_support::kInf;
// The schedule is drawn from the seed, so a test that searches for a bar or a segment finds the
// same one on each run.
constexpr std::uint64_t kSeed = 21;

// One roster and seed for every scenario: a one-look world, a prism field's
// four looks, a three-look tunnel.
struct OverrideShow {
  // Commands and questions take beats, while segments, pick starts and transitions count bars of
  // four beats. That is why the tests write 4.0f * bars.
  WorldDirector director;
  // The numbers are look counts by roster index. The commands w0, w1 and w2 name these entries, so
  // w1 is the world with four looks.
  Roster roster = roster_of({1, 4, 3});

  // Each command wraps the chain before it, so the newest one is on top and Auto, the plain
  // schedule, is at the bottom.
  Override chain = Override{Auto{}};

  // Parsing takes the old chain by move and hands back a new one with the command on top, so
  // `chain` must be assigned again before it is next used.
  void command(std::string_view text, float beat) {
    auto next = Override::parse(text, std::move(chain), beat);
    ASSERT_TRUE(next.has_value()) << text;
    chain = std::move(*next);
  }
  // `pick` and `flight` answer with the commands applied; `scheduled` leaves the chain out and
  // serves as the baseline the commands are measured against.
  WorldPick pick(float beat) const { return now(director, kSeed, roster, chain, beat); }
  WorldPick scheduled(float beat) const { return auto_at(director, kSeed, roster, beat); }
  TravelState flight(float beat) const { return travel(director, kSeed, roster, chain, beat); }
  void settle_now() { settle(director, kSeed, roster, chain, 0.0f); }
};

// Leaves out weight and start, which change during a fade while the same thing stays on show.
// Tests that need those two equal as well compare whole picks.
bool same(const WorldPick& a, const WorldPick& b) { return a.kind == b.kind && a.index == b.index && a.look == b.look; }

// The first bar at or after `from` whose scheduled pick is a world.
float world_bar(const OverrideShow& show, float from) {
  while (show.scheduled(4.0f * from).kind != SegmentKind::World) from += 1.0f;
  return from;
}

// The hold is given at bar 10 and its rise takes 1.5 bars. At bar 10.75 half of the missing weight
// is added, from bar 11.5 on it is full, and it does not run out even at bar 3000.
TEST(WorldCommands, HoldKeepsWhatIsShownAndRisesToFull) {
  OverrideShow show;
  const WorldPick held = show.scheduled(40.0f);
  show.command("hold", 40.0f);
  EXPECT_EQ(show.pick(40.0f), held);
  EXPECT_NEAR(show.pick(4.0f * 10.75f).weight, held.weight + (1.0f - held.weight) * 0.5f, 1e-6f);
  for (const float bars : {11.5f, 60.0f, 3000.0f}) {
    const WorldPick later = show.pick(4.0f * bars);
    EXPECT_TRUE(same(later, held)) << bars;
    EXPECT_EQ(later.weight, 1.0f) << bars;
  }
}

// With no face and a single one-look world, the successor can only be the pick already on show.
// The weight may then only rise; fading out and in again would make it dip between two samples.
TEST(WorldCommands, NextOntoTheWorldAlreadyShownDoesNotFadeOut) {
  OverrideShow show;
  show.director.face = false;
  show.roster = roster_of({1});
  const WorldPick before = show.scheduled(40.0f);
  show.command("next", 40.0f);
  float last = before.weight;
  for (float bars = 10.0f; bars < 14.0f; bars += 0.125f) {
    const WorldPick pick = show.pick(4.0f * bars);
    EXPECT_TRUE(same(pick, before));
    EXPECT_GE(pick.weight, last) << bars;
    last = pick.weight;
  }
  EXPECT_EQ(last, 1.0f);
}

// The command comes one bar into the first segment. The old pick needs 1.5 bars to fade out, so
// the new one reports its start at `at + 1.5`. Ten bars later it must still be the walk's second
// segment.
TEST(WorldCommands, NextGoesToTheSegmentAfterTheRunningOne) {
  OverrideShow show;
  const auto walk = segments(show.director, kSeed, show.roster, 100);
  const float at = static_cast<float>(walk[0].start) + 1.0f;
  show.command("next", 4.0f * at);
  const WorldPick after = show.pick(4.0f * (at + 10.0f));
  EXPECT_EQ(after.kind, walk[1].kind);
  EXPECT_EQ(after.index, walk[1].index);
  EXPECT_EQ(after.look, walk[1].look);
  EXPECT_EQ(after.start, at + 1.5f);
}

TEST(WorldCommands, FaceFromAWorldFliesFromTheNextWholeBar) {
  OverrideShow show;
  // The half bar puts the command between whole bars. If a world shows at bar 12, the command
  // falls at 12.5 and the flight runs from bar 13 to 15, with its middle at 14.
  const float at = world_bar(show, 10.0f) + 0.5f;
  const WorldPick from = show.scheduled(4.0f * at);
  const float base = show.flight(4.0f * at).distance;
  show.command("face", 4.0f * at);
  const float first = std::ceil(at);

  // The world fades out until the middle of the flight, the face in after it.
  EXPECT_EQ(show.pick(4.0f * at), from);
  EXPECT_TRUE(same(show.pick(4.0f * (first + 0.9f)), from));
  EXPECT_LT(show.pick(4.0f * (first + 0.9f)).weight, from.weight);
  // At the middle the pick switches to the face at weight zero, so the change of picture happens
  // while nothing is visible.
  const WorldPick face = show.pick(4.0f * (first + 1.0f));
  EXPECT_EQ(face.kind, SegmentKind::Face);
  EXPECT_EQ(face.weight, 0.0f);
  EXPECT_EQ(face.start, first + 1.0f);
  EXPECT_EQ(show.pick(4.0f * (first + 3.0f)).weight, 1.0f);

  // Before the flight only the distance already covered is reported. At its first beat progress is
  // a millionth instead of zero, which sets a flight that has just begun apart from rest.
  EXPECT_EQ(show.flight(4.0f * (first - 0.25f)), TravelState{.distance = base});
  const TravelState starting = show.flight(4.0f * first);
  EXPECT_EQ(starting.progress, 0.000001f);
  EXPECT_EQ(starting.start_beat, 4.0f * first);
  EXPECT_FALSE(starting.from_face);
  const TravelState middle = show.flight(4.0f * (first + 1.0f));
  EXPECT_EQ(middle.progress, 0.5f);
  EXPECT_NEAR(middle.amount, 1.0f, 1e-6f);
  // A flight covers 90 units, so its middle adds 45. Afterwards the state is at rest again but
  // keeps the full 90, so later flights continue from there.
  EXPECT_NEAR(middle.distance, base + 45.0f, 1e-4f);
  EXPECT_EQ(show.flight(4.0f * (first + 2.0f)), TravelState{.distance = base + 90.0f});
}

TEST(WorldCommands, ANamedWorldAlreadyShownMovesToItsNextLook) {
  OverrideShow show;
  float bars = 0.0f;
  // Searches for a bar where the schedule itself shows entry 1, since the rule under test applies
  // only when the named world is already on show.
  while (show.scheduled(4.0f * bars).kind != SegmentKind::World || show.scheduled(4.0f * bars).index != 1)
    bars += 1.0f;
  const WorldPick shown = show.scheduled(4.0f * bars);
  show.roster.entries[1].name = "prism_field";
  show.command("prism_field", 4.0f * bars);
  const WorldPick after = show.pick(4.0f * (bars + 5.0f));
  EXPECT_EQ(after.index, 1u);
  // The look wraps within the entry's four: look 1 moves to 2, and look 3 goes back to 0.
  EXPECT_EQ(after.look, (shown.look + 1) % 4);
  EXPECT_EQ(after.weight, 1.0f);
}

// The unknown name is laid over a hold, so the hold beneath must keep answering. The beats lie
// before, at and after the command, and no jump may be reported for it.
TEST(WorldCommands, AnUnknownNameChangesNothing) {
  OverrideShow show;
  show.command("hold", 40.0f);
  OverrideShow plain;
  plain.command("hold", 40.0f);
  show.command("nowhere", 60.0f);
  for (const float beat : {0.0f, 60.0f, 61.0f, 500.0f})
    EXPECT_EQ(show.pick(beat), plain.pick(beat)) << beat;
  EXPECT_FALSE(jump_of(show.director, kSeed, show.roster, show.chain));
}

TEST(WorldCommands, UnknownNamesInARowLeaveTheScheduleRunningAfterSettling) {
  OverrideShow show;
  show.command("nowhere", 40.0f);
  show.command("elsewhere", 44.0f);
  show.settle_now();
  // A step of 13 beats is three bars and one beat, so the samples move through all four beats of a
  // bar instead of hitting bar lines only.
  for (float beat = 44.0f; beat < 2000.0f; beat += 13.0f) {
    EXPECT_EQ(show.pick(beat), show.scheduled(beat)) << beat;
    EXPECT_EQ(show.flight(beat), travel_at(show.director, kSeed, show.roster, beat)) << beat;
  }
}

TEST(WorldCommands, AutoAfterHoldFadesAcrossOrStraightWhenTheScheduleAgrees) {
  OverrideShow show;
  // Fixes world segments at eight bars, which leaves room for the release and both of its fades
  // before the schedule's next change.
  show.director.change_bars = {8, 8};
  const auto walk = segments(show.director, kSeed, show.roster, 400);
  // Held in the first segment, released in a later one showing another pick.
  show.command("hold", 4.0f);
  const WorldPick held = show.pick(4.0f);
  std::size_t later = 1;
  while (same(WorldPick{walk[later].kind, walk[later].index, walk[later].look}, held)) ++later;
  // Two bars in, the schedule's own 1.5-bar fade is over. The weights checked below therefore come
  // from the release alone.
  const float release = static_cast<float>(walk[later].start) + 2.0f;
  show.command("auto", 4.0f * release);
  // The release takes 3 bars when the picks differ: the held one fades out for 1.5, then the
  // scheduled one fades in for 1.5. The checks at 0.75, 1.5 and 2.25 bars hit half, zero and half.
  EXPECT_TRUE(same(show.pick(4.0f * (release + 0.75f)), held));
  EXPECT_NEAR(show.pick(4.0f * (release + 0.75f)).weight, 0.5f, 1e-6f);
  const WorldPick between = show.pick(4.0f * (release + 1.5f));
  EXPECT_TRUE(same(between, show.scheduled(4.0f * (release + 1.5f))));
  EXPECT_EQ(between.weight, 0.0f);
  EXPECT_NEAR(show.pick(4.0f * (release + 2.25f)).weight, 0.5f, 1e-6f);

  // Released while the schedule shows the held pick: straight to its weight.
  OverrideShow same_pick;
  same_pick.director.change_bars = {8, 8};
  same_pick.command("hold", 4.0f);
  same_pick.command("auto", 4.0f * 1.0f);
  for (const float bars : {1.0f, 2.5f, 5.0f})
    EXPECT_EQ(same_pick.pick(4.0f * bars), same_pick.scheduled(4.0f * bars)) << bars;
  // Halfway through the 1.5-bar crossing the weight lies strictly between the schedule's weight at
  // the release and its weight now, so it neither jumps nor dips to zero.
  const WorldPick moving = same_pick.pick(4.0f * 1.75f);
  EXPECT_TRUE(same(moving, same_pick.scheduled(4.0f)));
  EXPECT_GT(moving.weight, same_pick.scheduled(4.0f).weight);
  EXPECT_LT(moving.weight, same_pick.scheduled(4.0f * 1.75f).weight);
}

// The second auto arrives a quarter bar into the release and still replaces the whole chain with
// plain Auto, so repeated autos do not pile up links.
TEST(WorldCommands, AutoTwiceIsTheSchedule) {
  OverrideShow show;
  show.command("hold", 40.0f);
  show.command("auto", 80.0f);
  EXPECT_TRUE(std::holds_alternative<Release>(show.chain.link));
  show.command("auto", 81.0f);
  EXPECT_TRUE(std::holds_alternative<Auto>(show.chain.link));
  EXPECT_EQ(show.pick(90.0f), show.scheduled(90.0f));
}

// The chain is moved into the failing parse and the result holds only the error text. A caller
// that wants to go on after a failure has to keep a chain of its own.
TEST(WorldCommands, AnEmptyArgumentFailsAndDropsTheChain) {
  Override chain{Auto{}};
  chain = std::move(*Override::parse("hold", std::move(chain), 40.0f));
  const auto failed = Override::parse("", std::move(chain), 50.0f);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "director: `world` needs next|hold|auto|face|<world>");
}

TEST(WorldCommands, TwoFlightsCoverTwiceTheDistanceAlsoAfterSettling) {
  for (const bool settling : {false, true}) {
    OverrideShow show;
    const float base = show.flight(40.0f).distance;
    // No scheduled flight may come before the commands; otherwise the total of 180 would not be
    // just the two commanded flights of 90 each.
    ASSERT_EQ(base, 0.0f);
    show.command("face", 4.0f * world_bar(show, 10.0f));
    if (settling) show.settle_now();
    show.command("w1", 4.0f * 20.0f);
    if (settling) show.settle_now();
    EXPECT_EQ(show.flight(4.0f * 30.0f), TravelState{.distance = 180.0f}) << settling;
    // Bar 21.5 lies inside the second flight, which runs from bar 20 to 22 and has to remember
    // that it left from the face, also once the first command has been settled away.
    EXPECT_TRUE(show.flight(4.0f * 21.5f).from_face);
  }
}

TEST(WorldCommands, BackdropModeNeverFlies) {
  OverrideShow show;
  show.director.backdrop = true;
  for (float bars = 0.0f; bars < 600.0f; bars += 0.5f) EXPECT_EQ(show.flight(4.0f * bars), TravelState{});
  show.command("face", 40.0f);
  // The command still yields a jump, so the pick does change; only the travel part is absent. The
  // distance therefore stays zero for good.
  EXPECT_FALSE(jump_of(show.director, kSeed, show.roster, show.chain)->travel);
  show.command("w2", 80.0f);
  EXPECT_FALSE(jump_of(show.director, kSeed, show.roster, show.chain)->travel);
  EXPECT_EQ(show.flight(400.0f), TravelState{});
}

TEST(WorldTravel, TheScheduleFliesAcrossEveryFaceBoundary) {
  const OverrideShow show;
  const auto walk = segments(show.director, kSeed, show.roster, 600);
  float flights = 0.0f;
  for (std::size_t i = 1; i < walk.size(); ++i) {
    // Skips changes from one world to another, which have no flight. Only a boundary with the face
    // on exactly one side counts.
    if ((walk[i].kind == SegmentKind::Face) == (walk[i - 1].kind == SegmentKind::Face)) continue;
    const float boundary = static_cast<float>(walk[i].start);
    // A scheduled flight is centred on its boundary, from one bar before to one bar after, so 1.25
    // bars before it the state is at rest. For the third flight that means 180 behind it and 225
    // at the middle.
    EXPECT_EQ(show.flight(4.0f * (boundary - 1.25f)), TravelState{.distance = flights * 90.0f});
    const TravelState middle = show.flight(4.0f * boundary);
    EXPECT_EQ(middle.progress, 0.5f);
    EXPECT_EQ(middle.start_beat, 4.0f * (boundary - 1.0f));
    EXPECT_EQ(middle.from_face, walk[i - 1].kind == SegmentKind::Face);
    EXPECT_NEAR(middle.distance, (flights + 0.5f) * 90.0f, 1e-3f);
    flights += 1.0f;
  }
  // Guards against a walk with too few face boundaries, where the loop would pass while checking
  // next to nothing.
  EXPECT_GE(flights, 4.0f);
}

TEST(WorldTravel, ShareEasesFromNothingToAll) {
  EXPECT_EQ(travel_share(0.0f), 0.0f);
  EXPECT_NEAR(travel_share(0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(travel_share(1.0f), 1.0f, 1e-6f);
  // Input outside 0 to 1 is clamped, not extrapolated.
  EXPECT_EQ(travel_share(-3.0f), 0.0f);
  EXPECT_NEAR(travel_share(7.0f), 1.0f, 1e-6f);
}

TEST(WorldSettle, ChangesNoAnswerAndKeepsTheChainShort) {
  std::mt19937_64 random(1234);
  const std::vector<std::string> words{"hold", "next", "face", "auto", "w0", "w1", "w2"};
  for (int run = 0; run < 40; ++run) {
    OverrideShow settled;
    OverrideShow plain;
    float beat = 0.0f;
    for (int step = 0; step < 12; ++step) {
      // Steps run from 0 to 49.75 beats in quarters. Commands can thus share a beat, interrupt a
      // fade or flight that is still running, or come long after it.
      beat += static_cast<float>(random() % 200) / 4.0f;
      const std::string& word = words[random() % words.size()];
      settled.command(word, beat);
      plain.command(word, beat);
      settled.settle_now();
      // After settling, at most one command may remain, on top of a base that is not a command.
      // Without this the chain would grow with each command given.
      const Override* link = &settled.chain;
      if (link->command() != nullptr) link = link->command()->previous.get();
      EXPECT_EQ(link->command(), nullptr) << "run " << run << " step " << step;
      for (const float later : {beat, beat + 3.0f, beat + 9.5f, beat + 60.0f}) {
        // Compared exactly, without a tolerance: settling may not shift a pick or a flight even by
        // rounding.
        EXPECT_EQ(settled.pick(later), plain.pick(later)) << run << " " << step << " " << later;
        EXPECT_EQ(settled.flight(later), plain.flight(later)) << run << " " << step << " " << later;
      }
    }
  }
}

TEST(WorldSettle, KeepingTheLastCommandLeavesItOverTheChainsBase) {
  OverrideShow kept;
  for (int bar = 0; bar < 5'000; ++bar) {
    kept.command(bar % 2 == 0 ? "hold" : "w1", 4.0f * static_cast<float>(bar));
  }
  // The last of the 5,000 commands has the odd bar 4999, so it is w1. It must stay on top with its
  // own bar, directly over the Auto base, and everything between is dropped.
  keep_last_command(kept.chain);
  const auto* top = std::get_if<ToWorld>(&kept.chain.link);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->name, "w1");
  EXPECT_EQ(top->at, 4'999.0f);
  EXPECT_TRUE(std::holds_alternative<Auto>(top->previous->link));

  // A settled base stays, and a chain with nothing between is left as it is.
  OverrideShow settled;
  settled.command("next", 40.0f);
  settled.command("hold", 80.0f);
  settled.settle_now();
  ASSERT_TRUE(std::holds_alternative<Settled>(settled.chain.command()->previous->link));
  const WorldPick before = settled.pick(100.0f);
  keep_last_command(settled.chain);
  EXPECT_EQ(settled.pick(100.0f), before);
  Override bare{Auto{}};
  keep_last_command(bare);
  EXPECT_TRUE(std::holds_alternative<Auto>(bare.link));
}

TEST(WorldCommands, TheTopOfTheBarRangeAnswersAtOnce) {
  OverrideShow show;
  // Neither beat fits a 32-bit bar count. The answer is the one for beat 0, given at once instead
  // of after a walk over billions of bars.
  for (const float beat : {kInf, 1e30f}) {
    EXPECT_EQ(show.pick(beat), show.scheduled(0.0f));
    EXPECT_EQ(travel_at(show.director, kSeed, show.roster, beat), TravelState{});
  }
  show.command("next", kInf);
  show.command("hold", 1e30f);
  EXPECT_EQ(show.pick(kInf).weight, 1.0f);
  EXPECT_TRUE(same(show.pick(1e30f), show.scheduled(0.0f)));
  for (const float beat : {kInf, 1e30f}) EXPECT_EQ(show.flight(beat), TravelState{});
}

}  // namespace
