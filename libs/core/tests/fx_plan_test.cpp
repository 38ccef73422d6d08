// The effect-channel plan: its edge cases, the rules every plan keeps, the
// per-thread memory that must answer as a replay, and the top of the range.
#include "core/fx_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "plan_records.hpp"

namespace {

using core_test::Channel;
using core_test::ChannelKeys;
using core_test::Channels;
using core_test::enabled_defaults;
using core_test::fresh_plan;
using core_test::Plan;
using core::fx_channels::plan;

// Calls the planner with hand-built channel records, seeds and a last bar, then compares the
// returned phrases and runs with another plan or with fixed rules. The edge tests alter one record
// setting at a time, while expect_well_formed walks phrases and runs side by side for many seeds.
// The memory tests set plan against fresh_plan, so an answer that depended on earlier calls would
// show up as a difference. The big-phrase test knows a big phrase by an exact match with kBig,
// whose entries therefore stand in the same sorted order that phrase.channels must keep.
const std::vector<Channel> kBig{Channel::InnerBurst, Channel::ModelOff, Channel::SpaceGlitch};

bool has_run_of(const Plan& p, Channel channel) {
  return std::ranges::any_of(p.runs, [&](const auto& run) { return run.channel == channel; });
}

TEST(FxPlanEdges, WhatTakesPartAndWhatGivesAnEmptyPlan) {
  Channels twice = enabled_defaults();
  // Repeats follow the first mention, so dropping them leaves Lasers, Grid, Camera, the order used
  // in the next record.
  twice.list = {Channel::Lasers, Channel::Grid, Channel::Lasers, Channel::Camera, Channel::Grid};
  Channels once = twice;
  once.list = {Channel::Lasers, Channel::Grid, Channel::Camera};
  Channels muted = enabled_defaults();
  muted.keys[Channel::Lasers] = core_test::keys_with([](ChannelKeys& k) { k.weight = 0.0f; });
  Channels no_lengths = enabled_defaults();
  // A length of 0 bars is no usable length, so this record has nothing to build a phrase from.
  no_lengths.bars = {0};
  Channels no_channels = enabled_defaults();
  no_channels.list.clear();
  Channels all_muted = enabled_defaults();
  all_muted.list = {Channel::Lasers};
  all_muted.keys = muted.keys;

  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    // Comparing whole plans means a repeated channel may neither gain extra weight nor shift the
    // later choices made from the same seed.
    EXPECT_EQ(plan(twice, seed, 300), plan(once, seed, 300)) << seed;
    const Plan quiet = plan(muted, seed, 300);
    EXPECT_FALSE(has_run_of(quiet, Channel::Lasers)) << seed;
    // Without this check a plan with no runs at all would also pass the one above.
    EXPECT_FALSE(quiet.runs.empty()) << seed;
  }
  for (const Channels& empty : {no_lengths, no_channels, all_muted}) EXPECT_EQ(plan(empty, 1, 300), Plan{});
}

TEST(FxPlanEdges, TheFirstPhraseAndItsLengthCap) {
  Channels long_phrases = enabled_defaults();
  long_phrases.bars = {32};
  Channels short_phrases = enabled_defaults();
  // The 0 is passed over and not chosen, which leaves 4 as the sole length; the first phrase must
  // end at bar 4 for each seed.
  short_phrases.bars = {0, 4};
  for (std::uint64_t seed = 0; seed < 100; ++seed) {
    // Asking up to bar 0 still gives the whole phrase that covers bar 0, so exactly one phrase
    // comes back and its end lies past the bar asked for.
    const Plan first = plan(enabled_defaults(), seed, 0);
    ASSERT_EQ(first.phrases.size(), 1u) << seed;
    EXPECT_EQ(first.phrases[0].start, 0u);
    EXPECT_LE(first.phrases[0].end, 16u);
    // At bar 0 a 32-bar length is cut to 16 bars, and kinds 0 and 2 to 8.
    const auto cut = plan(long_phrases, seed, 0).phrases.at(0);
    EXPECT_EQ(cut.end, cut.kind == 1 ? 16u : 8u) << seed;
    EXPECT_EQ(plan(short_phrases, seed, 0).phrases.at(0).end, 4u) << seed;
  }
}

TEST(FxPlanEdges, BigPhrasesWaitForTheirDistance) {
  // [0, 0] gives the shortest distance, 8 bars, and makes the first one due at bar 8.
  Channels soon = enabled_defaults();
  soon.big_bars = {0, 0};
  soon.big_chance = 1.0f;
  Channels late = soon;
  late.big_bars = {32, 64};
  // Shows that the lower bound is really reached. If no big phrase ever appeared, the checks
  // inside the loops would pass without testing anything.
  bool at_eight = false;
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    for (const auto& phrase : plan(soon, seed, 64).phrases) {
      if (phrase.channels != kBig) continue;
      EXPECT_GE(phrase.start, 8u) << seed;
      at_eight = at_eight || phrase.start == 8;
    }
    for (const auto& phrase : plan(late, seed, 64).phrases) {
      if (phrase.channels == kBig) {
        // The shortest distance is now 32 bars, so a big phrase starting at bar 8, fine for the
        // other record, would fail here.
        EXPECT_GE(phrase.start, 32u) << seed;
      }
    }
  }
  EXPECT_TRUE(at_eight);
}

// The rules every plan keeps, up to bar 512.
void expect_well_formed(const Channels& channels, std::uint64_t seed, const Plan& p) {
  ASSERT_FALSE(p.phrases.empty());
  // The bar where the next phrase has to start. It begins at 0 and takes each phrase's end, so
  // phrases can leave no gap and cannot overlap.
  std::uint32_t bar = 0;
  // Any value but 2 works as a start: the first phrase may then be of kind 2, and only two of that
  // kind in a row are refused.
  std::uint8_t previous = 1;
  for (const auto& phrase : p.phrases) {
    ASSERT_EQ(phrase.start, bar) << seed;
    ASSERT_GT(phrase.end, phrase.start) << seed;
    EXPECT_LE(phrase.end - phrase.start, phrase.kind == 1 ? 16u : 8u) << seed << " at " << phrase.start;
    EXPECT_FALSE(previous == 2 && phrase.kind == 2) << seed << " at " << phrase.start;
    EXPECT_TRUE(std::ranges::is_sorted(phrase.channels));
    previous = phrase.kind;
    bar = phrase.end;
  }
  // Missing keys read as 0 in both maps, so a channel's first run may start at bar 0 and must
  // carry index 0.
  std::map<Channel, std::uint32_t> ready, count;
  // This iterator only moves forward, which relies on the runs being listed in the order of their
  // phrases.
  auto phrase = p.phrases.begin();
  for (const auto& run : p.runs) {
    while (run.start >= phrase->end) ++phrase;
    ASSERT_NE(phrase, p.phrases.end());
    // A run ending at bar 12 with a cooldown of 4 to 8 is ready between 16 and 20; if it says 18,
    // the channel's next run may start at 18 but not at 17.
    EXPECT_GE(run.start, ready[run.channel]) << seed << " channel " << int(run.channel) << " at " << run.start;
    EXPECT_EQ(run.index, count[run.channel]++);
    // A run stays inside the phrase it starts in, unless it is one bar long.
    EXPECT_TRUE(run.end <= phrase->end || run.end == run.start + 1) << seed << " at " << run.start;
    EXPECT_GT(run.end, run.start);
    const auto cfg = channels.cfg(run.channel);
    EXPECT_LE(run.end - run.start, cfg.run_max);
    EXPECT_GE(run.ready, run.end + cfg.cooldown_min);
    EXPECT_LE(run.ready, run.end + cfg.cooldown_max);
    EXPECT_GE(run.intensity, 0.0f);
    EXPECT_GE(run.size, 0.0f);
    EXPECT_GE(run.speed, 0.1f);
    ready[run.channel] = run.ready;
  }
}

TEST(FxPlanInvariants, HoldOverManySeedsAndRecords) {
  for (const Channels& channels : {enabled_defaults(), core_test::dense_channels(), core_test::changed_channels()}) {
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
      // Unsigned multiplication wraps at 64 bits, and since the factor is odd, different loop
      // values give different seeds. Seed 0 stays 0.
      const std::uint64_t s = seed * 0x9E3779B97F4A7C15ull;
      const Plan whole = plan(channels, s, 512);
      expect_well_formed(channels, s, whole);
      // Laid out afresh, a plan up to an earlier bar is the beginning of it.
      if (seed % 8 != 0) continue;
      for (const std::uint32_t until : {0u, 37u, 200u}) {
        const Plan part = fresh_plan(channels, s, until);
        // The sizes are checked first because std::equal takes its length from the shorter plan
        // and would read past the end of whole if part were longer.
        ASSERT_LE(part.phrases.size(), whole.phrases.size());
        EXPECT_TRUE(std::equal(part.phrases.begin(), part.phrases.end(), whole.phrases.begin())) << s;
        ASSERT_LE(part.runs.size(), whole.runs.size());
        EXPECT_TRUE(std::equal(part.runs.begin(), part.runs.end(), whole.runs.begin())) << s;
        // The last phrase must contain the bar asked for: with until at 37, a phrase from 32 to 40
        // may be last, but one ending at 37 may not.
        EXPECT_GT(part.phrases.back().end, until);
        EXPECT_LE(part.phrases.back().start, until);
      }
    }
  }
}

TEST(FxPlanMemory, AnyOrderOfAsksGivesTheReplaysPlan) {
  // Two records and two seeds make four different plans, and the asks jump between them, so an
  // answer kept for one pair must not be given for another.
  const Channels records[] = {enabled_defaults(), core_test::changed_channels()};
  const std::uint64_t seeds[] = {0, 0xDEADBEEF};
  // A fixed seed, and remainders in place of a library distribution, give the same series of asks
  // on each run, so a reported ask number can be found again.
  std::mt19937 random(7);
  std::uint32_t until = 0;
  for (int ask = 0; ask < 120; ++ask) {
    const Channels& channels = records[random() % 2];
    const std::uint64_t seed = seeds[random() % 2];
    switch (random() % 4) {
      case 0:
        until += random() % 40;
        break;  // forward
      case 1:
        // The step is cut to the current bar, as the unsigned value would otherwise wrap: at bar
        // 50 a draw of 120 takes off 50 and lands on 0.
        until -= std::min<std::uint32_t>(until, random() % 200);
        break;  // backward
      case 2:
        break;  // the same again
      default:
        until = random() % 3000;
        break;  // a far jump
    }
    ASSERT_EQ(plan(channels, seed, until), fresh_plan(channels, seed, until)) << "ask " << ask << " until " << until;
  }
}

TEST(FxPlanMemory, ARecordChangedInAFieldThePlanReadsIsWalkedAnew) {
  Channels channels = enabled_defaults();
  // This call also leaves a plan for the same seed and bar in memory, which must not be handed out
  // once the weight has changed.
  const Plan before = plan(channels, 3, 400);
  channels.keys[Channel::Lasers] = core_test::keys_with([](ChannelKeys& k) { k.weight = 0.0f; });
  EXPECT_EQ(plan(channels, 3, 400), fresh_plan(channels, 3, 400));
  // Emptying the map undoes the weight change, so the last comparison differs from the first
  // record only in the palette switch.
  channels.keys.clear();
  channels.palettes.enabled = true;  // not read by the plan
  EXPECT_EQ(plan(channels, 3, 400), before);
}

TEST(FxPlanTop, TheTopOfTheBarRangeIsAnsweredAsBarZero) {
  for (const Channels& channels : {enabled_defaults(), core_test::changed_channels()}) {
    // The first value is 2^32 - 256 and the second is the largest 32-bit number, so both ends of
    // the last 256 bars are tried.
    for (const std::uint32_t top : {4294967040u, 4294967295u}) {
      const Plan at_top = plan(channels, 5, top);
      EXPECT_EQ(at_top, fresh_plan(channels, 5, 0)) << top;
      EXPECT_EQ(at_top.phrases.size(), 1u);
    }
  }
}

}  // namespace
