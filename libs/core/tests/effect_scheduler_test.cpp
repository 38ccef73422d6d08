// The effect scheduler of the prism field and the fractal tunnel, and the
// gain and random walk its worlds drive their effects with.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/splitmix.hpp"
#include "core/world_scheduler.hpp"

namespace {

using core::kSplitMixStep;
using core::worlds::ActiveFx;
using core::worlds::fx_gain;
using core::worlds::FxSchedule;
using core::worlds::ScheduledFx;
using core::worlds::Scheduler;
using core::worlds::step_draw;
using core::worlds::stepped;

// The position in this array is what a ScheduledFx stores as `effect`, so reordering the names
// changes the meaning of the indices 0, 2 and 3 expected further down, and changing their count
// breaks the `% 6` check.
constexpr std::array<std::string_view, 6> kPrismNames{"shatter", "wave", "lens", "steps", "mirror", "depth_flip"};

// A schedule whose every segment plays: 4 bars long, never resting.
FxSchedule busy() {
  // Only the two chances are pinned. `first`, `pair`, `cooldown` and `seed` keep their defaults,
  // and with those the first segment runs from bar 4 to bar 8, which the exact bar numbers in
  // later tests rely on.
  FxSchedule fx;
  fx.long_chance = 0.0f;
  fx.rest = 0.0f;
  return fx;
}

// The effects at each whole bar 0..`bars`, asked once per bar.
std::vector<ActiveFx> bar_by_bar(Scheduler scheduler, const FxSchedule& fx, int bars) {
  // The scheduler arrives by value, so this walk leaves the caller's state untouched and the same
  // start can be walked again.
  std::vector<ActiveFx> played;
  for (int bar = 0; bar <= bars; ++bar) played.push_back(scheduler.advance(fx, kPrismNames, static_cast<float>(bar)));
  return played;
}

// The constructor already stores the boundary in `segment_end`, and the first segment is laid once
// the bar reaches it. `first` is rounded up to a multiple of 4 and never lies below 0: 6 gives 8,
// so bar 7.99 is still silent, while 8 stays 8 and -3 gives 0.
TEST(EffectScheduler, WaitsForTheFirstPhraseBoundaryAfterFirst) {
  struct Row {
    float first;
    float quiet_until;  // the last bar asked that plays nothing
    float starts;
  };
  for (const Row row : {Row{4.0f, 3.99f, 4.0f}, Row{6.0f, 7.99f, 8.0f}, Row{0.0f, -1.0f, 0.0f},
                        Row{-3.0f, -1.0f, 0.0f}, Row{8.0f, 7.99f, 8.0f}}) {
    FxSchedule fx = busy();
    fx.first = row.first;
    Scheduler scheduler(7, fx);
    EXPECT_EQ(scheduler.segment_end, row.starts) << row.first;
    // Rows that start at bar 0 have no earlier bar to ask about. A negative bar would test the
    // seek back instead, so -1 marks the check as skipped.
    if (row.quiet_until >= 0.0f) {
      EXPECT_EQ(scheduler.advance(fx, kPrismNames, row.quiet_until), ActiveFx{}) << row.first;
    }
    const ActiveFx active = scheduler.advance(fx, kPrismNames, row.starts);
    ASSERT_TRUE(active[0]) << row.first;
    EXPECT_EQ(active[0]->start, row.starts);
    EXPECT_EQ(active[0]->bars, 4.0f);
  }
}

// Both seeds must take part, so the expected value is rebuilt here from the two nested hashes.
// `rng` starts equal to `seed`, which is what lets a reset restore the whole sequence from `seed`
// alone.
TEST(EffectScheduler, StartsFromThePassSeedMixedWithTheScheduleSeed) {
  FxSchedule fx;
  fx.seed = 9;
  const Scheduler scheduler(42, fx);
  const std::uint64_t seed = core::keyed_hash(42, core::keyed_hash(9, 0x5EEDF00D));
  EXPECT_EQ(scheduler.seed, seed);
  EXPECT_EQ(scheduler.rng, seed);
  EXPECT_EQ(scheduler.ready, (std::array<float, 16>{}));
  EXPECT_EQ(scheduler.segment_start, 0.0f);
  EXPECT_EQ(scheduler.active, ActiveFx{});
}

TEST(EffectScheduler, PlaysTheSameEffectsAtEveryBarWhateverTheFrameRate) {
  const FxSchedule fx;
  const Scheduler start(3, fx);
  // 60 frames a second and one frame a second at 120 beats a minute: a bar
  // lasts 2 s.
  for (const int frames_per_bar : {120, 2}) {
    Scheduler scheduler = start;
    for (int frame = 0; frame <= 400 * frames_per_bar; ++frame) {
      const float bar = static_cast<float>(frame) / static_cast<float>(frames_per_bar);
      const ActiveFx played = scheduler.advance(fx, kPrismNames, bar);
      // Only whole and half bars are compared, because each comparison replays the schedule from
      // the start. With 120 frames a bar that is frames 0, 60, 120 and so on; with 2 frames a bar
      // it is every frame.
      if (frame % frames_per_bar != 0 && frame % frames_per_bar != frames_per_bar / 2) continue;
      Scheduler jumped = start;  // straight to this bar from the start
      ASSERT_EQ(played, jumped.advance(fx, kPrismNames, bar)) << frames_per_bar << " frames a bar, bar " << bar;
    }
  }
}

TEST(EffectScheduler, ASeekBackReplaysTheSameSequenceFromTheStart) {
  const FxSchedule fx;
  Scheduler scheduler(11, fx);
  const std::vector<ActiveFx> first = bar_by_bar(scheduler, fx, 300);
  // `bar_by_bar` moved only its copy, so the scheduler itself has to be walked to bar 300 before
  // there is anything to seek back from.
  for (int bar = 0; bar <= 300; ++bar) scheduler.advance(fx, kPrismNames, static_cast<float>(bar));
  // Back to bar 2, before the current segment: a reset, then the same bars.
  EXPECT_EQ(scheduler.advance(fx, kPrismNames, 2.0f), ActiveFx{});
  EXPECT_EQ(scheduler.rng, scheduler.seed);
  EXPECT_EQ(scheduler.ready, (std::array<float, 16>{}));
  EXPECT_EQ(bar_by_bar(scheduler, fx, 300), first);
  // Something was played, and not always the same thing.
  std::vector<std::size_t> effects;
  for (const ActiveFx& a : first)
    if (a[0]) effects.push_back(a[0]->effect);
  // Only the first slot is collected, and more than 3 distinct indices means at least four of the
  // six effects appeared. Without this, two equally silent runs would pass the comparison above.
  EXPECT_GT(std::set<std::size_t>(effects.begin(), effects.end()).size(), 3u);
}

TEST(EffectScheduler, AnEffectIsNotPickedAgainWithinItsCooldown) {
  FxSchedule fx = busy();
  fx.pair = 1.0f;
  std::array<float, 6> next_allowed{};
  Scheduler scheduler(5, fx);
  int paired = 0;
  // Segments are 4 bars long and start on multiples of 4, so from bar 4 on each call lays exactly
  // one segment. A larger step would skip segments and leave `next_allowed` out of date.
  for (int bar = 0; bar <= 2000; bar += 4) {
    const ActiveFx active = scheduler.advance(fx, kPrismNames, static_cast<float>(bar));
    // Two effects are used up at a time and each may stay blocked for several segments, so a
    // segment can be left with nothing to pick. That is allowed, but then the second slot has to
    // be empty as well.
    if (!active[0]) {
      EXPECT_FALSE(active[1]) << "a pair without a first pick at bar " << bar;
      continue;
    }
    if (active[1]) {
      ++paired;
      EXPECT_NE(active[0]->effect, active[1]->effect) << bar;
    }
    for (const auto& slot : active) {
      if (!slot) continue;
      EXPECT_GE(slot->start, next_allowed[slot->effect]) << "effect " << slot->effect << " at bar " << bar;
      EXPECT_GE(scheduler.ready[slot->effect], scheduler.segment_end + 4.0f);
      EXPECT_LE(scheduler.ready[slot->effect], scheduler.segment_end + 16.0f);
      // The shortest possible cooldown is recorded, not the drawn one. An effect played from bar 4
      // to 8 may not start again before bar 12, whatever was drawn.
      next_allowed[slot->effect] = scheduler.segment_end + 4.0f;
    }
  }
  EXPECT_GT(paired, 100);
}

TEST(EffectScheduler, CooldownsAreRoundedToWholeBarsFromFourUp) {
  struct Row {
    std::array<float, 2> cooldown;
    float after_end;  // bars from the segment's end to the effect's ready bar
  };
  // [10, 10] is 2.5 phrases of 4 bars, rounded away from zero to 3; ends
  // below 4 and a NaN are raised to 4.
  for (const Row row : {Row{{8.0f, 8.0f}, 8.0f}, Row{{10.0f, 10.0f}, 12.0f}, Row{{6.0f, 6.0f}, 8.0f},
                        Row{{1.0f, 2.0f}, 4.0f}, Row{{std::nanf(""), 0.0f}, 4.0f}, Row{{20.0f, 20.0f}, 20.0f}}) {
    FxSchedule fx = busy();
    fx.pair = 0.0f;
    fx.cooldown = row.cooldown;
    Scheduler scheduler(1, fx);
    const ActiveFx active = scheduler.advance(fx, kPrismNames, 4.0f);
    ASSERT_TRUE(active[0]);
    EXPECT_EQ(scheduler.ready[active[0]->effect], 8.0f + row.after_end) << row.cooldown[0];
  }
}

// The state grows by one `kSplitMixStep` per draw, so its difference counts the draws: five for a
// segment with a pick. No effect is cooling down yet, so the remainder by 6 is directly the index.
// One draw more or less would change every later segment of a seed.
TEST(EffectScheduler, PicksWithTheWholeDrawAndMovesTheStateByTheDrawsItTook) {
  FxSchedule fx = busy();
  fx.pair = 0.0f;
  Scheduler scheduler(21, fx);
  const std::uint64_t s = scheduler.rng;
  const ActiveFx active = scheduler.advance(fx, kPrismNames, 4.0f);
  ASSERT_TRUE(active[0]);
  EXPECT_EQ(active[0]->effect, core::stream_draw(s, 4) % 6);
  EXPECT_EQ(scheduler.rng, s + 5 * kSplitMixStep);
}

TEST(EffectScheduler, SilentSegmentsMoveTheStateByTwoOrThreeDraws) {
  struct Row {
    const char* what;
    float rest;
    std::vector<std::string> off;
    std::size_t names;
    // A resting segment stops after 2 draws, with or without names to pick from. One that wants to
    // play but finds no candidate takes a third.
    std::uint64_t draws;
  };
  const std::vector<std::string> all(kPrismNames.begin(), kPrismNames.end());
  for (const Row& row : {Row{"every effect off", 0.0f, all, 6, 3}, Row{"no names", 0.0f, {}, 0, 3},
                         Row{"no names, resting", 1.0f, {}, 0, 2}, Row{"resting", 1.0f, {}, 6, 2}}) {
    FxSchedule fx = busy();
    fx.rest = row.rest;
    fx.off = row.off;
    fx.long_chance = 1.0f;  // every segment 8 bars long
    Scheduler scheduler(2, fx);
    const std::span names(kPrismNames.data(), row.names);
    for (int segment = 0; segment < 3; ++segment) {
      const std::uint64_t s = scheduler.rng;
      // Every segment lasts 8 bars here, so bars 4, 12 and 20 are the exact starts of the first
      // three and each call lays a single segment. Only then does the change of `rng` count the
      // draws of one segment.
      EXPECT_EQ(scheduler.advance(fx, names, 4.0f + 8.0f * static_cast<float>(segment)), ActiveFx{}) << row.what;
      EXPECT_EQ(scheduler.rng, s + row.draws * kSplitMixStep) << row.what;
      EXPECT_EQ(scheduler.segment_end - scheduler.segment_start, 8.0f) << row.what;
    }
  }
}

TEST(EffectScheduler, NamesOffAndPastTheSixteenthAreNeverPicked) {
  FxSchedule fx = busy();
  fx.pair = 1.0f;
  fx.off = {"wave", "mirror", "depth_flip", "Lens"};  // exact names: "Lens" turns nothing off
  Scheduler scheduler(4, fx);
  for (int bar = 0; bar <= 1000; ++bar) {
    for (const auto& slot : scheduler.advance(fx, kPrismNames, static_cast<float>(bar))) {
      if (slot) {
        // With "wave", "mirror" and "depth_flip" off, "shatter", "lens" and "steps" remain, which
        // are the indices 0, 2 and 3.
        EXPECT_TRUE(slot->effect == 0 || slot->effect == 2 || slot->effect == 3) << slot->effect;
      }
    }
  }

  // Index 17 holds the one name that is not off, yet nothing plays: `ready` has 16 entries, so
  // only indices 0 to 15 can be picked.
  std::vector<std::string_view> many(20, "spare");
  many[17] = "late";
  FxSchedule sixteen_off = busy();
  sixteen_off.off = {"spare"};
  Scheduler late(4, sixteen_off);
  for (int bar = 0; bar <= 200; ++bar) EXPECT_EQ(late.advance(sixteen_off, many, static_cast<float>(bar)), ActiveFx{});
}

// Reaching bar 1.6e7 would take about four million segments of 4 bars. The cap bounds the work of
// one call, and the next call continues from where the last one stopped, so each advances
// `segment_end` by 400,000 bars.
TEST(EffectScheduler, LaysAtMostOneHundredThousandSegmentsInOneCall) {
  const FxSchedule fx = busy();
  Scheduler scheduler(6, fx);
  // Far ahead, below the top of the float bars.
  scheduler.advance(fx, kPrismNames, 1.6e7f);
  EXPECT_EQ(scheduler.segment_end, 4.0f + 100'000.0f * 4.0f);
  scheduler.advance(fx, kPrismNames, 1.6e7f);
  EXPECT_EQ(scheduler.segment_end, 4.0f + 200'000.0f * 4.0f);
}

TEST(EffectScheduler, BarsFromTheTopOfTheFloatBarsPlayNothingAndLayNoSegment) {
  constexpr float kTop = core::worlds::kTopScheduledBar;
  const FxSchedule fx = busy();
  Scheduler scheduler(6, fx);
  // Just below the top the segments still step by whole 4-bar phrases.
  scheduler.segment_start = kTop - 12.0f;
  scheduler.segment_end = kTop - 8.0f;
  const ActiveFx below = scheduler.advance(fx, kPrismNames, kTop - 1.0f);
  ASSERT_TRUE(below[0]);
  EXPECT_EQ(below[0]->start, kTop - 4.0f);
  EXPECT_EQ(scheduler.segment_end, kTop);
  const Scheduler before = scheduler;
  // From 2^26 on a float bar plus 4 can round back to itself: laying segments
  // there made no progress, 100,000 times a frame.
  for (const float bar : {kTop, kTop + 4.0f, 0x1p27f, 0x1p28f + 64.0f, 1e30f, std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(scheduler.advance(fx, kPrismNames, bar), ActiveFx{}) << bar;
    EXPECT_EQ(scheduler.rng, before.rng) << bar;
    EXPECT_EQ(scheduler.segment_end, before.segment_end) << bar;
  }
  EXPECT_EQ(scheduler.advance(fx, kPrismNames, kTop - 1.0f), below) << "below the top it plays on";
}

TEST(EffectScheduler, ADisabledScheduleOrANegativeBarPlaysNothingAndKeepsTheState) {
  FxSchedule fx = busy();
  Scheduler scheduler(8, fx);
  scheduler.advance(fx, kPrismNames, 10.0f);
  const Scheduler before = scheduler;
  fx.enabled = false;
  // Bar 30 lies past the current segment, so an enabled schedule would lay new ones here. The
  // unchanged `rng` and `segment_end` show that the disabled one does not.
  EXPECT_EQ(scheduler.advance(fx, kPrismNames, 30.0f), ActiveFx{});
  EXPECT_EQ(scheduler.rng, before.rng);
  EXPECT_EQ(scheduler.segment_end, before.segment_end);
  fx.enabled = true;
  EXPECT_EQ(scheduler.advance(fx, kPrismNames, std::nanf("")), ActiveFx{});
  EXPECT_EQ(scheduler.rng, before.rng);
  // A negative bar is a seek back: the reset, and nothing plays.
  EXPECT_EQ(scheduler.advance(fx, kPrismNames, -1.0f), ActiveFx{});
  EXPECT_EQ(scheduler.rng, scheduler.seed);
}

// Segments count in bars and `beat` in beats, four to a bar, so both effects run from beat 16 to
// beat 32. An ease of 1.5 beats is half done at 16.75 and again at 31.25. An ease of 0 or less
// switches at once, though the gain at beat 16 itself is still 0. Effect 5 sits in the second
// slot, so both slots are searched.
TEST(FxGain, EasesInAndOutOverTheSegment) {
  const ActiveFx active{ScheduledFx{.effect = 2, .start = 4.0f, .bars = 4.0f},
                        ScheduledFx{.effect = 5, .start = 4.0f, .bars = 4.0f}};
  struct Row {
    std::size_t effect;
    float beat;
    float ease;
    float gain;
  };
  for (const Row row : {Row{2, 16.0f, 1.5f, 0.0f}, Row{2, 16.75f, 1.5f, 0.5f}, Row{2, 17.5f, 1.5f, 1.0f},
                        Row{5, 24.0f, 1.5f, 1.0f}, Row{2, 31.25f, 1.5f, 0.5f}, Row{2, 32.0f, 1.5f, 0.0f},
                        Row{2, 40.0f, 1.5f, 0.0f}, Row{2, 10.0f, 1.5f, 0.0f}, Row{0, 24.0f, 1.5f, 0.0f},
                        Row{2, 16.001f, 0.0f, 1.0f}, Row{2, 16.0f, 0.0f, 0.0f}, Row{2, 31.999f, -1.0f, 1.0f}}) {
    EXPECT_NEAR(fx_gain(active, row.effect, row.beat, row.ease), row.gain, 1e-6f)
        << row.effect << " at " << row.beat << " easing " << row.ease;
  }
  EXPECT_EQ(fx_gain(ActiveFx{}, 0, 20.0f, 1.5f), 0.0f);
}

TEST(Stepped, HoldsEachStepsDrawAndGlidesContinuouslyToTheNext) {
  constexpr std::uint64_t kSeed = 77;
  const auto value = [](float step_number) { return 2.0f * step_draw(kSeed, 5, step_number) - 1.0f; };
  // These steps are powers of two, so `k * step` is exact and a boundary cannot round into the
  // neighbouring step. The negative `k` check rounding down: with a step of 1, position -2.5
  // belongs to step -3, not -2.
  for (const float step : {1.0f, 2.0f, 0.25f}) {
    for (int k = -3; k < 40; ++k) {
      const float boundary = static_cast<float>(k) * step;
      // At a boundary the walk still holds the step before's value ...
      EXPECT_FLOAT_EQ(stepped(kSeed, 5, boundary, step, 0.3f), value(static_cast<float>(k - 1))) << k;
      // ... and after the ease it holds this step's.
      EXPECT_NEAR(stepped(kSeed, 5, boundary + 0.5f * step, step, 0.3f), value(static_cast<float>(k)), 1e-6f) << k;
      // No jump just before the boundary.
      EXPECT_NEAR(stepped(kSeed, 5, boundary - 1e-4f, step, 0.3f), stepped(kSeed, 5, boundary, step, 0.3f), 2e-3f);
    }
  }
  for (const float t : {0.1f, 3.3f, 17.9f})
    EXPECT_EQ(stepped(kSeed, 5, t, 0.0f, 0.3f), stepped(kSeed, 5, t, 0.25f, 0.3f)) << "a step of 0 is 0.25";
  EXPECT_EQ(stepped(kSeed, 5, 2.1f, 1.0f, 0.0f), stepped(kSeed, 5, 2.1f, 1.0f, 0.05f)) << "an ease of 0 is 0.05";
}

TEST(Stepped, StepNumbersSaturate) {
  // Below −1e9 every step is step −1e9; NaN is step 0; past 2^63 the largest.
  EXPECT_EQ(step_draw(1, 2, -5e9f), step_draw(1, 2, -1e9f));
  // -999999936 is the next float above -1e9, so it is the nearest step number that must still have
  // a draw of its own.
  EXPECT_NE(step_draw(1, 2, -1e9f), step_draw(1, 2, -999999936.0f));
  EXPECT_EQ(step_draw(1, 2, std::nanf("")), step_draw(1, 2, 0.0f));
  EXPECT_EQ(step_draw(1, 2, 1e30f), step_draw(1, 2, std::numeric_limits<float>::infinity()));
  const std::uint64_t top = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(step_draw(1, 2, 1e30f),
            core::unit_float(core::keyed_hash(core::keyed_hash(1, core::keyed_hash(2, top)), 0)));
  // The step number is held at -1e9, far from the position itself, and the result must still stay
  // within the range of the draws, -1 to 1.
  const float v = stepped(1, 2, -1e12f, 1.0f, 0.3f);
  EXPECT_GE(v, -1.0f);
  EXPECT_LE(v, 1.0f);
}

}  // namespace
