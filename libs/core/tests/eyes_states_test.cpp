// The eyes channel: runs from the plan and from eye look cues, its state,
// its take-over and the eye swarm's own schedule.
#include <gtest/gtest.h>

#include <tuple>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/fx_eyes.hpp"
#include "core/splitmix.hpp"

namespace {

using namespace core::fx_channels;
using PlannedRun = core::fx_channels::Run;  // gtest's fixtures have a Run of their own

// The swarm comparison passes this seed both to the plan and to the call checked against it; with
// two different seeds their runs would not match.
constexpr std::uint64_t kEyesSeed = 11;

// The eyes alone, planned never: only cues make runs.
Channels cued_eyes_only() {
  Channels channels;
  channels.enabled = true;
  channels.list = {Channel::Eyes};
  channels.keys[Channel::Eyes].weight = 0.0f;
  return channels;
}

// Adds one eye look entry per beat, in the order given. The check is an EXPECT because gtest's
// ASSERT macros need a function that returns void, and this one returns the list.
Forced cued_at(std::initializer_list<float> beats) {
  Forced forced;
  for (const float beat : beats) EXPECT_EQ(forced.apply("eyes look", beat), 1u);
  return forced;
}

// Beat 5 lies inside the bar from 4 to 8, so the run waits for beat 8. It then ends at 8 + 64 = 72
// and is ready again at 72 + 128 = 200, the beats the eyes_state test below relies on.
TEST(EyesRuns, ACueStartsARunAtTheNextBarLine) {
  const auto runs = eyes_runs(cued_eyes_only(), {}, {5.0f});
  ASSERT_EQ(runs.size(), 1u);
  const EyesRun& run = runs[0];
  EXPECT_EQ(run.start, 8.0f);
  EXPECT_EQ(run.end, 8.0f + 4.0f * 16.0f) << "the longest eyes run";
  EXPECT_EQ(run.ready, run.end + 4.0f * 32.0f) << "the eyes' least cooldown";
  EXPECT_EQ(run.index, 1000u);
  EXPECT_EQ(run.hash, core::keyed_hash(core::keyed_hash(0xE7E5, 0x40A00000), 0));
  EXPECT_EQ(run.intensity, 1.0f);
  EXPECT_TRUE(run.cued);
}

TEST(EyesRuns, CuesDuringARunOrItsCooldownAreDropped) {
  // The cues are not sorted, yet the kept runs come out by start. An index is 1000 plus the cue's
  // place in this list: the sixth cue gives 1005 and the fourth gives 1003.
  const std::vector<float> cues{5.0f, 9.0f, 100.0f, 207.0f, 208.0f, -3.0f};
  const auto runs = eyes_runs(cued_eyes_only(), {}, cues);
  std::vector<std::pair<float, std::uint32_t>> kept;
  for (const EyesRun& run : runs) kept.emplace_back(run.start, run.index);
  // The cue at -3 runs from 0 and is ready at 192, so 8, 12 and 100 are dropped; the cue at 207 starts
  // at 208 and, first in the list, wins that start over the cue at 208.
  EXPECT_EQ(kept, (std::vector<std::pair<float, std::uint32_t>>{{0.0f, 1005}, {208.0f, 1003}}));
}

// When a cue and a planned run ask for the same start, the planned one is kept with its own hash
// and the cue makes no second run.
TEST(EyesRuns, APlanRunWinsAStartItSharesWithACue) {
  Channels channels;
  channels.enabled = true;
  channels.list = {Channel::Eyes, Channel::Grid};
  const Plan whole = plan(channels, kEyesSeed, 400);
  std::vector<PlannedRun> planned;
  for (const PlannedRun& run : whole.runs)
    if (run.channel == Channel::Eyes) planned.push_back(run);
  // The test needs a second planned run to aim its cue at, and reads planned[1] right after this.
  ASSERT_GE(planned.size(), 2u);
  // The plan counts in bars and eyes runs count in beats. A run planned at bar 10 starts on beat
  // 40, and a cue three beats earlier, at 37, is moved up to that same bar line.
  const float second = 4.0f * static_cast<float>(planned[1].start);
  const auto runs = eyes_runs(channels, whole, {second - 3.0f});
  ASSERT_GE(runs.size(), 2u);
  EXPECT_FALSE(runs[1].cued);
  EXPECT_EQ(runs[1].start, second);
  EXPECT_EQ(runs[1].hash, planned[1].hash);
  // A planned run longer than 16 bars is cut to 16, the same limit a cued run has; a shorter one
  // keeps its planned length.
  const float length = static_cast<float>(std::min(planned[1].end - planned[1].start, 16u));
  EXPECT_EQ(runs[1].end, second + 4.0f * length);
}

// A cue does not get past the switches: with the channels off, or with the eyes missing from the
// list, it starts nothing.
TEST(EyesRuns, NoneWhenNotEnabledOrNotListed) {
  Channels off = cued_eyes_only();
  off.enabled = false;
  Channels unlisted = cued_eyes_only();
  unlisted.list = {Channel::Grid};
  EXPECT_TRUE(eyes_runs(off, {}, {5.0f}).empty());
  EXPECT_TRUE(eyes_runs(unlisted, {}, {5.0f}).empty());
}

TEST(EyesState, RunsFromTheCueAndCoolsUntilReady) {
  const Channels channels = cued_eyes_only();
  const Forced forced = cued_at({5.0f});
  const auto state = [&](float beat) { return eyes_state(channels, {}, forced, beat, 0.0f); };
  EXPECT_EQ(state(7.0f).status, Status::Idle);
  EXPECT_EQ(state(8.0f).status, Status::Running);
  // The first beat already counts as running although the level is still zero, so status and level
  // have to be read separately.
  EXPECT_EQ(state(8.0f).level, 0.0f);
  EXPECT_FLOAT_EQ(state(8.5f).level, 0.5f);
  EXPECT_EQ(state(40.0f).level, 1.0f);
  // Progress is the share of the run that has passed: (40 - 8) / 64 = 0.5.
  EXPECT_EQ(state(40.0f).progress, 0.5f);
  // The state gives its times in bars, where the runs use beats: 8, 72 and 200 become 2, 18 and
  // 50.
  EXPECT_EQ(std::tuple(state(40.0f).start, state(40.0f).end, state(40.0f).ready), std::tuple(2u, 18u, 50u));
  EXPECT_EQ(state(72.0f).status, Status::Cooling);
  EXPECT_EQ(state(72.0f).level, 0.0f);
  EXPECT_EQ(state(204.0f).status, Status::Idle);
}

// Full damping takes the level to zero but leaves the status alone, so the run still counts as
// running.
TEST(EyesState, DampingOneSilencesTheEyes) {
  const ChannelState state = eyes_state(cued_eyes_only(), {}, cued_at({5.0f}), 40.0f, 1.0f);
  EXPECT_EQ(state.status, Status::Running);
  EXPECT_EQ(state.level, 0.0f);
}

TEST(EyesState, AnOffEntryEndsTheRunOrKeepsALaterOneIdle) {
  const Channels channels = cued_eyes_only();
  Forced before = cued_at({5.0f});
  // The off entry at 6 comes after the cue at 5 but before its run begins at 8, so that run never
  // shows, even at beat 20.
  ASSERT_EQ(before.apply("off eyes", 6.0f), 1u);
  const ChannelState idle = eyes_state(channels, {}, before, 20.0f, 0.0f);
  EXPECT_EQ(idle.status, Status::Idle);
  EXPECT_EQ(idle.level, 0.0f);

  Forced during = cued_at({5.0f});
  // An off entry inside the run shortens it. Beat 21 lies in bar 5, so the end moves from bar 18
  // to bar 6, while the level is already down to half by beat 21.5.
  ASSERT_EQ(during.apply("off eyes", 21.0f), 1u);
  const ChannelState ended = eyes_state(channels, {}, during, 21.5f, 0.0f);
  EXPECT_EQ(ended.status, Status::Running);
  EXPECT_FLOAT_EQ(ended.level, 0.5f);
  EXPECT_EQ(ended.end, 6u) << "the bar after the entry";
  Forced on = cued_at({5.0f});
  ASSERT_EQ(on.apply("on eyes", 21.0f), 1u);
  ASSERT_EQ(on.apply("off grid", 21.0f), 1u);
  // An on entry for the eyes and an off entry for another channel must change nothing, so the
  // whole state is compared with that of the cue alone.
  EXPECT_EQ(eyes_state(channels, {}, on, 21.5f, 0.0f), eyes_state(channels, {}, cued_at({5.0f}), 21.5f, 0.0f));
}

// Sets only what the take-over tests need; the other fields keep their defaults.
ChannelState eyes_from(std::uint32_t start, std::uint32_t end, Status status = Status::Running) {
  ChannelState state;
  state.channel = Channel::Eyes;
  state.start = start;
  state.end = end;
  state.status = status;
  return state;
}

TEST(EyesTake, RisesHoldsAndFallsAroundTheRun) {
  const ChannelState eyes = eyes_from(2, 6);  // beats 8 to 24
  struct Row {
    float beat;
    EyesTake take;
  };
  // Both values rise over the first two beats. After the end at 24 they part: model_off is back to
  // 0 by beat 29, while take falls along the smoother curve from 27 to 43, so beat 29 is 2/16 =
  // 0.125 of the way and beat 35 is half.
  for (const Row& row : std::vector<Row>{{8.0f, {0, 0}},
                                         {9.0f, {0.5f, 0.5f}},
                                         {10.0f, {1, 1}},
                                         {21.0f, {1, 1}},
                                         {25.0f, {0.5f, 1}},
                                         {29.0f, {0, 1.0f - core::smoother(0.125f)}},
                                         {35.0f, {0, 0.5f}},
                                         {43.0f, {0, 0}}}) {
    SCOPED_TRACE(row.beat);
    const EyesTake take = eyes_take(eyes, row.beat);
    EXPECT_FLOAT_EQ(take.model_off, row.take.model_off);
    EXPECT_FLOAT_EQ(take.take, row.take.take);
  }
  EXPECT_EQ(eyes_take(eyes_from(2, 6, Status::Idle), 12.0f), (EyesTake{}));
  // A run that starts and ends on the same bar has no length and gives no take-over, even just
  // after its end, where a real run would still be falling.
  EXPECT_EQ(eyes_take(eyes_from(6, 6), 26.0f), (EyesTake{}));
}

// swarm_eyes must give the same state as building a one-channel record by hand, planning it and
// asking eyes_state.
TEST(SwarmEyes, IsTheEyesStateOfTheRecordItBuilds) {
  ChannelKeys schedule;
  schedule.max_run_bars = {{2, 4}};
  schedule.cooldown_bars = {{40, 50}};
  schedule.fade_beats = 3.0f;
  Channels swarm;
  swarm.enabled = true;
  swarm.list = {Channel::Eyes};
  swarm.keys[Channel::Eyes] = schedule;
  Forced forced = cued_at({70.0f, 900.0f});
  ASSERT_EQ(forced.apply("off eyes", 1000.0f), 1u);
  int running = 0;
  // Steps of 1.25 beats are exact in binary and land on and between bar lines. The start at -2
  // covers beats before the music, which the plan below holds at 0.
  for (float beat = -2.0f; beat < 1200.0f; beat += 1.25f) {
    const Plan whole = plan(swarm, kEyesSeed, core::bar_of_beat(std::fmax(beat, 0.0f)));
    const ChannelState expected = eyes_state(swarm, whole, forced, beat, 0.5f);
    EXPECT_EQ(swarm_eyes(schedule, kEyesSeed, forced, beat, 0.5f), expected) << beat;
    EXPECT_EQ(swarm_eyes(schedule, kEyesSeed, forced, beat, 3.0f).level, 0.0f) << "damping is held to 0..1";
    running += expected.status == Status::Running;
  }
  // Equal states would prove little if both sides were idle throughout, so more than 40 of the
  // roughly 960 samples must be running.
  EXPECT_GT(running, 40);
}

}  // namespace
