// Which gear piece a face wears at a beat: a fixed piece, the automatic
// schedule replayed from beat 0, and the effect channel plan with the
// director's forced entries and the suppression level.
#include "render/detail/gear/rig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "core/fx_states.hpp"
#include "core/splitmix.hpp"
#include "gear_fixture.hpp"

namespace {

using namespace render::gear;
using namespace gear_fixture;
using core::fx_channels::Channel;
using core::fx_channels::ChannelState;
using core::fx_channels::Status;

using gear_fixture::kForever;

// The order matters to the tests below: they expect the visor at index 0 and the mask at index 2.
GearRig three_pieces() { return rig({piece("visor", {"eyes"}), piece("crown", {"crown"}), piece("mask", {"mouth"})}); }

TEST(GearFrame, AFixedPieceIsWornFromTheStartForGood) {
  GearRig r = three_pieces();
  r.gear.active = "mask";
  for (const float t : {0.0f, 7.5f, 1e6f}) EXPECT_EQ(gear_frame(r, t), (GearSlot{true, 2, 0.0f, kForever})) << t;

  struct Case {
    const char* active;
    bool with_names;
  };
  // Names match exactly, so a capital letter or a trailing space finds nothing. An unmatched name
  // turns the gear off for good instead of falling back to the schedule, and so does "auto" when
  // there are no names to choose from.
  for (const Case c : {Case{"Mask", true}, Case{"mask ", true}, Case{"none", true}, Case{"auto", false}}) {
    GearRig off = three_pieces();
    off.gear.active = c.active;
    if (!c.with_names) off.names.clear();
    EXPECT_EQ(gear_frame(off, 30.0f), (GearSlot{false, 0, 0.0f, kForever})) << c.active;
  }
}

// The share is measured from beat 0, so 16 worn beats need an end of at least 16 / 0.12 = 133.3.
// This is why the first segment has to be a gap.
TEST(GearFrame, TheScheduleStartsWithAGapAndWearsAPieceAtMost12PercentOfTheTime) {
  for (const std::uint64_t seed : {0ull, 1ull, 77ull, 0x6ea56ea5ull}) {
    GearRig r = three_pieces();
    // With no share kept for wearing nothing, the gaps come from the schedule's own limits.
    r.gear.none_share = 0.0f;
    r.seed = seed;
    const std::vector<GearSlot> slots = segments(r, 40000.0f);
    ASSERT_FALSE(slots.front().on);
    EXPECT_EQ(slots.front().start, 0.0f);
    EXPECT_TRUE(std::set<float>({16, 32, 64, 128}).contains(slots.front().end)) << slots.front().end;
    double worn = 0.0;
    std::size_t pieces = 0;
    // Kept across gaps, so the check compares each worn piece with the one worn before it and not
    // with the neighbouring segment.
    std::optional<std::size_t> previous;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const GearSlot& s = slots[i];
      if (i > 0) {
        // Segments join without a hole or an overlap. The bounds are whole beats small enough for
        // a float to hold exactly, so plain equality works.
        EXPECT_EQ(s.start, slots[i - 1].end);
      }
      if (!s.on) continue;
      ++pieces;
      EXPECT_EQ(s.end - s.start, 16.0f);
      // The index i - 1 is valid because the first segment was asserted to be off.
      EXPECT_FALSE(slots[i - 1].on) << "two pieces in a row at " << s.start;
      EXPECT_LT(s.piece, 3u);
      if (previous) {
        EXPECT_NE(s.piece, *previous) << "the same piece twice at " << s.start;
      }
      previous = s.piece;
      worn += 16.0;
      // The share peaks at the end of a worn segment, so checking there covers the beats between
      // as well.
      EXPECT_LE(worn, 0.12 * s.end + 1e-6);
    }
    // The limit allows 0.12 × 40000 / 16 = 300 pieces, so 100 is a loose floor against a schedule
    // that hardly wears anything.
    EXPECT_GT(pieces, 100u) << seed;
  }
}

TEST(GearFrame, ScheduleVariants) {
  struct Case {
    const char* name;
    float none_share;
    std::vector<std::uint32_t> bars;
    std::size_t pieces;
    bool any_on;
    std::set<float> lengths;  // of every segment
  };
  const Case cases[] = {
      {"none_share 1 is never on", 1.0f, {4, 8, 16, 32}, 3, false, {16, 32, 64, 128}},
      {"zero bars act as [4]", 0.0f, {0, 0}, 3, true, {16}},
      {"one bar length", 0.5f, {2}, 1, true, {8}},
  };
  for (const Case& c : cases) {
    GearRig r = three_pieces();
    // Pieces and names are cut together because a name stands for the piece at the same index.
    r.pieces.resize(c.pieces);
    r.names.resize(c.pieces);
    r.gear.none_share = c.none_share;
    r.gear.bars = c.bars;
    bool any_on = false;
    for (const GearSlot& s : segments(r, 20000.0f)) {
      any_on = any_on || s.on;
      EXPECT_TRUE(c.lengths.contains(s.end - s.start)) << c.name << ": " << s.end - s.start;
      if (s.on) {
        EXPECT_LT(s.piece, c.pieces) << c.name;
      }
    }
    EXPECT_EQ(any_on, c.any_on) << c.name;
  }
}

// With one name the rule against wearing the same piece twice cannot hold, so the schedule has to
// drop it or the piece would never come back.
TEST(GearFrame, OneNameReturnsAfterEveryGap) {
  GearRig r = rig({piece("halo", {"crown"})});
  r.gear.none_share = 0.0f;
  std::size_t worn = 0;
  const std::vector<GearSlot> slots = segments(r, 8000.0f);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].on) continue;
    ++worn;
    EXPECT_EQ(slots[i].piece, 0u);
    EXPECT_FALSE(slots[i - 1].on);
  }
  EXPECT_GT(worn, 10u);
}

// Builds a new rig on each call, so a test can compare two that share no state.
GearRig seeded_schedule() {
  GearRig r = three_pieces();
  r.gear.none_share = 0.0f;
  r.seed = 9;
  return r;
}

TEST(GearFrame, TheScheduleKeepsNothingBetweenCalls) {
  const GearRig r = seeded_schedule();
  const GearSlot first = gear_frame(r, 5000.0f);
  // Asks for an earlier beat in between, which would upset the last answer if the schedule kept a
  // position from call to call.
  gear_frame(r, 10.0f);
  EXPECT_EQ(gear_frame(r, 5000.0f), first);
  EXPECT_EQ(gear_frame(seeded_schedule(), 5000.0f), first);
  EXPECT_LE(first.start, 5000.0f);
  // The end is exclusive: the beat at which a segment ends belongs to the next one.
  EXPECT_GT(first.end, 5000.0f);
}

TEST(GearFrame, AScheduleBeyondItsLastSegmentIsOffForGood) {
  GearRig r = three_pieces();
  r.gear.none_share = 1.0f;
  r.gear.bars = {1};  // 200,000 gaps of 4 beats reach beat 800,000
  // The last of the 200,000 gaps starts at 199,999 × 4 = 799,996.
  EXPECT_EQ(gear_frame(r, 799'999.0f), (GearSlot{false, 0, 799'996.0f, 800'000.0f}));
  // From here on the start stays at the beat where the schedule ran out and does not follow t.
  EXPECT_EQ(gear_frame(r, 800'000.0f), (GearSlot{false, 0, 800'000.0f, kForever}));
  EXPECT_EQ(gear_frame(r, 5e6f), (GearSlot{false, 0, 800'000.0f, kForever}));
}

// The bounds are in bars, while slots are in beats: bars 10 to 20 become beats 40 to 80.
ChannelState running(std::uint32_t first_bar, std::uint32_t end_bar, std::uint32_t pick = 0) {
  ChannelState state;
  state.channel = Channel::Gear;
  state.status = Status::Running;
  state.start = first_bar;
  state.end = end_bar;
  state.index = pick;
  return state;
}

GearRig planned(GearRig r) {
  r.plan.emplace();
  r.plan->enabled = true;
  // The assembly length also sets how long a piece takes to leave when its window is cut short, so
  // the ends in the tables below depend on this 4.
  r.gear.assemble_beats = 4.0f;
  return r;
}

GearRig no_face_pieces() { return rig({piece("a", {"sides"}), piece("b", {"crown"}), piece("c", {"hover"})}); }

GearRig two_face_pieces() {
  return rig({piece("a", {"sides"}), piece("b", {"full"}), piece("c", {"crown"}), piece("d", {"eyes", "sides"})});
}

// Seed and pick each step through the candidates and wrap round. Seed 4 over three pieces gives 4
// % 3 = 1, and seed 5 over the two face pieces gives their second one, index 3. When no piece
// covers the face, all of them are candidates.
TEST(GearFrame, PlanPicksFacePiecesOrAnyPieceWithoutThem) {
  struct Case {
    const char* name;
    GearRig (*rig)();
    std::uint64_t seed;
    std::uint32_t pick;
    std::size_t piece;
  };
  const Case cases[] = {
      {"no face piece, pick 0", no_face_pieces, 0, 0, 0}, {"no face piece, pick 2", no_face_pieces, 0, 2, 2},
      {"no face piece, seed 4", no_face_pieces, 4, 0, 1}, {"face pieces, pick 0", two_face_pieces, 0, 0, 1},
      {"face pieces, pick 1", two_face_pieces, 0, 1, 3},  {"face pieces, seed 5 pick 0", two_face_pieces, 5, 0, 3},
  };
  for (const Case& c : cases) {
    GearRig r = planned(c.rig());
    r.seed = c.seed;
    const GearSlot slot = planned_slot(r, running(10, 20, c.pick), 45.0f);
    EXPECT_EQ(slot, (GearSlot{true, c.piece, 40.0f, 80.0f})) << c.name;
  }
  EXPECT_EQ(face_piece_candidates(two_face_pieces()), (std::vector<std::size_t>{1, 3}));
  EXPECT_TRUE(face_piece_candidates(no_face_pieces()).empty());
  // Index 4 is one past the last piece and must answer false instead of reading beyond the list.
  EXPECT_FALSE(covers_face(two_face_pieces(), 4));
}

// A forced off at beat 60 leaves the parts 4 beats to depart, so the slot ends at 64 instead of
// 80. Suppression cuts the end to t + (1 - level) × 4, which gives 47 at level 0.5 and 45 at level
// 1, while a level as low as 0.05 is ignored.
TEST(GearFrame, PlanWindowsUnderForcedEntriesAndSuppression) {
  struct Case {
    const char* name;
    ChannelState state;
    std::optional<core::fx_channels::ForcedChannel> entry;
    float level;
    float t;
    GearSlot slot;
  };
  // This state carries no bars of its own, so the start has to come from the forced entry, or from
  // t when there is none.
  ChannelState forced_on;
  forced_on.channel = Channel::Gear;
  forced_on.status = Status::ForcedOn;
  ChannelState cooling = running(10, 20);
  cooling.status = Status::Cooling;
  const Case cases[] = {
      {"planned", running(10, 20), std::nullopt, 0.0f, 45.0f, {true, 0, 40.0f, 80.0f}},
      {"forced off at 60",
       running(10, 20),
       core::fx_channels::ForcedChannel{{}, 1.0f, 60.0f, false},
       0.0f,
       61.0f,
       {true, 0, 40.0f, 64.0f}},
      {"forced on at 40",
       forced_on,
       core::fx_channels::ForcedChannel{{}, 1.0f, 40.0f, true},
       0.0f,
       50.0f,
       {true, 0, 40.0f, kForever}},
      {"forced on without an entry", forced_on, std::nullopt, 0.0f, 50.0f, {true, 0, 50.0f, kForever}},
      {"level 0.05 changes nothing", running(10, 20), std::nullopt, 0.05f, 45.0f, {true, 0, 40.0f, 80.0f}},
      {"level 0.5", running(10, 20), std::nullopt, 0.5f, 45.0f, {true, 0, 40.0f, 47.0f}},
      {"level 1", running(10, 20), std::nullopt, 1.0f, 45.0f, {true, 0, 40.0f, 45.0f}},
      {"idle", ChannelState{}, std::nullopt, 0.0f, 45.0f, {false, 0, 45.0f, 45.0f}},
      {"cooling", cooling, std::nullopt, 0.0f, 90.0f, {false, 0, 90.0f, 90.0f}},
  };
  for (const Case& c : cases) {
    GearRig r = planned(three_pieces());
    r.level = c.level;
    if (c.entry) r.forced.channels[Channel::Gear] = *c.entry;
    EXPECT_EQ(planned_slot(r, c.state, c.t), c.slot) << c.name;
  }
  GearRig empty = planned(three_pieces());
  // The channel is running, but without names there is nothing to wear, so the slot is off and has
  // no length.
  empty.names.clear();
  EXPECT_EQ(planned_slot(empty, running(10, 20), 45.0f), (GearSlot{false, 0, 45.0f, 45.0f}));
}

// The plan's gear channel state at `t` as gear_frame asks for it.
ChannelState gear_state(const GearRig& r, float t) {
  // This must stay the same mix as in gear_frame; with another seed the states found here would
  // belong to a different plan.
  const std::uint64_t seed = core::splitmix64(core::rotl32(r.plan_seed_a) ^ r.plan_seed_b);
  return core::fx_channels::channels_at(*r.plan, seed, r.forced, t, r.level)[static_cast<std::size_t>(Channel::Gear)];
}

TEST(GearFrame, ThePlanDrivesTheGearChannel) {
  GearRig r = planned(three_pieces());
  r.plan_seed_a = 3;
  r.plan_seed_b = 11;
  std::optional<float> planned_at, idle_at;
  // Samples lie 2 beats into each bar, so none falls on a bar line where the state changes.
  for (float t = 2.0f; t < 8000.0f && !(planned_at && idle_at); t += 4.0f) {
    const Status status = gear_state(r, t).status;
    if (status == Status::Running && !planned_at) planned_at = t;
    if (status == Status::Idle && !idle_at) idle_at = t;
  }
  ASSERT_TRUE(planned_at && idle_at);
  const ChannelState run = gear_state(r, *planned_at);
  const GearSlot slot = gear_frame(r, *planned_at);
  EXPECT_TRUE(slot.on);
  EXPECT_EQ(slot.start, 4.0f * static_cast<float>(run.start));
  EXPECT_EQ(slot.end, 4.0f * static_cast<float>(run.end));
  EXPECT_EQ(gear_frame(r, *idle_at), (GearSlot{false, 0, *idle_at, *idle_at}));

  // Forced on at 40 holds from 40 on, whatever the plan says.
  r.forced.force(Channel::Gear, true, 1.0f, 40.0f);
  for (const float t : {41.0f, *idle_at + 40.0f}) {
    const GearSlot forced = gear_frame(r, t);
    EXPECT_TRUE(forced.on) << t;
    EXPECT_EQ(forced.start, 40.0f) << t;
    EXPECT_EQ(forced.end, kForever) << t;
  }
  // Forced on just before an idle beat of the plan, then released: off at once.
  r.forced.force(Channel::Gear, true, 1.0f, *idle_at - 1.0f);
  EXPECT_TRUE(gear_frame(r, *idle_at).on);
  // Erasing the entry is not the same as forcing the channel off: the plan answers again at once,
  // with no 4 beats for the parts to leave.
  r.forced.channels.erase(Channel::Gear);
  EXPECT_EQ(gear_frame(r, *idle_at), (GearSlot{false, 0, *idle_at, *idle_at}));
}

}  // namespace
