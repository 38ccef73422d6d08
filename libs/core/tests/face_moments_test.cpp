// The face effect director: its bar schedule, the moments it runs at a beat
// in schedule and channel mode, and the queries the renderer asks of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/beat_clock.hpp"
#include "core/face_moments.hpp"
#include "core/fx_eyes.hpp"
#include "core/fx_states.hpp"
#include "core/splitmix.hpp"
#include "record_values.hpp"
#include "test_support/float_specials.hpp"

namespace {

using namespace core::face_fx;
using core::fx_channels::Channel;
using core::fx_channels::ChannelState;
using core::fx_channels::Forced;
using core::fx_channels::Status;

using test_support::kNaN;
using test_support::kInf;
using core_test::kNoForced;

// Sets only the switch, the bar lengths and the kinds. Ranges, chances and seeds stay at their
// defaults, and several tests below rely on those defaults.
FxDirector enabled(std::vector<std::uint32_t> bars, std::vector<MomentKind> moments) {
  FxDirector director;
  director.enabled = true;
  director.bars = std::move(bars);
  director.moments = std::move(moments);
  return director;
}

// Keeps the order of the picks, so a caller that wants to compare sets has to sort the result
// first.
std::vector<MomentKind> kinds_of(const FxStep& step) {
  std::vector<MomentKind> kinds;
  for (const MomentPick& pick : step.picks) kinds.push_back(pick.kind);
  return kinds;
}

// The test's own list of the kinds that the heavy-moment gap keeps apart. It has to agree with the
// director's idea of heavy, or the distance check below measures the wrong steps.
bool heavy(MomentKind kind) {
  return kind == MomentKind::Explode || kind == MomentKind::Implode || kind == MomentKind::Deconstruct ||
         kind == MomentKind::Skin || kind == MomentKind::Transition;
}

TEST(FaceSchedule, OneBarLengthStepsOnItsMultiplesAndTheGapEmptiesEveryOtherStep) {
  const FxDirector director = enabled({4}, {MomentKind::Explode});
  for (const std::uint64_t seed : {0ull, 5ull}) {
    const std::vector<FxStep> steps = schedule(director, seed, 64, 0.0f);
    // Steps fall on bars 4, 8 and so on up to 64: the end bar is included and bar 0 is not a step.
    ASSERT_EQ(steps.size(), 16u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].bar, 4 * (i + 1));
      EXPECT_EQ(kinds_of(steps[i]), std::vector{MomentKind::Explode});
      // With the default range a length is a whole number of beats from 1 to 4.
      EXPECT_GE(steps[i].beats, 1.0f);
      EXPECT_LE(steps[i].beats, 4.0f);
      EXPECT_EQ(steps[i].beats, std::trunc(steps[i].beats));
    }
    // The gap counts beats and the steps are 16 beats apart. After the explode at bar 4, bar 8 is
    // only 16 beats on and stays empty, while bar 12 is exactly 32 beats on and may explode again.
    const std::vector<FxStep> gapped = schedule(director, seed, 64, 32.0f);
    // A step that loses its picks to the gap stays in the schedule, so the count does not change.
    ASSERT_EQ(gapped.size(), 16u);
    for (std::size_t i = 0; i < gapped.size(); ++i)
      EXPECT_EQ(gapped[i].picks.empty(), i % 2 == 1) << "step at bar " << gapped[i].bar;
  }
}

TEST(FaceSchedule, CycleTakesTheKindsInTurnWhateverTheSeed) {
  FxDirector director = enabled({4, 8, 16}, {MomentKind::Explode, MomentKind::Sweep, MomentKind::Twist});
  director.cycle = true;
  for (const std::uint64_t seed : {0ull, 5ull, 0xFFFFull}) {
    // The gap is 0 because explode is a heavy kind: a gap could empty a step and break the plain
    // count of `n % 3`.
    const std::vector<FxStep> steps = schedule(director, seed, 400, 0.0f);
    for (std::size_t n = 0; n < steps.size(); ++n)
      EXPECT_EQ(kinds_of(steps[n]), std::vector{director.moments[n % 3]}) << seed << " step " << n;
  }
}

// Two kinds leave room for one pick in a step, even when both chances are 1. As neighbouring steps
// never take the same kinds, that pick can only switch from one kind to the other.
TEST(FaceSchedule, TwoKindsGiveOnePickThatAlternates) {
  for (const float chance : {0.0f, 0.5f, 1.0f}) {
    FxDirector director = enabled({4, 8, 16, 32}, {MomentKind::Ripple, MomentKind::Twist});
    director.pair_chance = chance;
    director.blend_chance = chance;
    for (const std::uint64_t seed : {0ull, 5ull, 77ull}) {
      // Here the director's own seed varies and the scene seed stays at 3, the reverse of the
      // tests above.
      director.seed = seed;
      const std::vector<FxStep> steps = schedule(director, 3, 512, 0.0f);
      ASSERT_GT(steps.size(), 16u);
      for (std::size_t n = 1; n < steps.size(); ++n) {
        // Has to stop the test when it fails, since the next check reads the first pick.
        ASSERT_EQ(steps[n].picks.size(), 1u);
        EXPECT_NE(steps[n].picks[0].kind, steps[n - 1].picks[0].kind) << "step " << n;
      }
    }
  }
}

TEST(FaceSchedule, DefaultDirectorKeepsHeavyMomentsApartAndNeverRepeatsAStep) {
  FxDirector director;
  director.enabled = true;
  for (const std::uint64_t seed : {0ull, 5ull, 1234ull}) {
    const std::vector<FxStep> steps = schedule(director, seed, 2000, 64.0f);
    // Empty until the first heavy step, which has no earlier one to be measured against.
    std::optional<std::uint32_t> last_heavy;
    for (std::size_t n = 0; n < steps.size(); ++n) {
      const FxStep& step = steps[n];
      EXPECT_LE(step.picks.size(), 3u);
      EXPECT_LE(step.picks.size(), 4u);  // |D| − 1 of five kinds
      if (n > 0) {
        EXPECT_GT(step.bar, steps[n - 1].bar);
      }
      const bool has_heavy = std::ranges::any_of(kinds_of(step), heavy);
      if (has_heavy && last_heavy) {
        // A bar has four beats, so 64 beats are 16 bars: after a heavy step at bar 20 the next may
        // come at bar 36. The subtraction is unsigned and relies on the bars rising, as checked
        // above.
        EXPECT_GE((step.bar - *last_heavy) * 4, 64u) << "bar " << step.bar;
      }
      if (has_heavy) last_heavy = step.bar;
      for (const MomentPick& pick : step.picks) {
        // These are the default size and speed ranges, with both ends allowed.
        EXPECT_GE(pick.size, 0.6f);
        EXPECT_LE(pick.size, 1.2f);
        EXPECT_GE(pick.speed, 0.75f);
        EXPECT_LE(pick.speed, 1.5f);
      }
    }
    // Without the gap every step has picks, and no two neighbours pick the same kinds.
    const std::vector<FxStep> free = schedule(director, seed, 2000, 0.0f);
    for (std::size_t n = 1; n < free.size(); ++n) {
      auto a = kinds_of(free[n - 1]);
      auto b = kinds_of(free[n]);
      // Sorting makes the comparison one of sets, so explode with sweep counts as the same choice
      // as sweep with explode. The gap is 0 here because two steps emptied by it would compare
      // equal.
      std::ranges::sort(a);
      std::ranges::sort(b);
      EXPECT_NE(a, b) << "bar " << free[n].bar;
    }
  }
}

TEST(FaceSchedule, TransitionStepsTakeTheirBarsWithTheirOwnLength) {
  struct Row {
    float transition_beats;
    float want;
  };
  // The length is held between 1 and 16 beats: 40 becomes 16 and 0.5 becomes 1. NaN ends at the
  // lower limit instead of passing through.
  for (const Row& row : {Row{4.0f, 4.0f}, Row{40.0f, 16.0f}, Row{0.5f, 1.0f}, Row{kNaN, 1.0f}}) {
    FxDirector director = enabled({4}, {MomentKind::Twist, MomentKind::Ripple});
    director.transition_bars = 8;
    director.transition_beats = row.transition_beats;
    for (const FxStep& step : schedule(director, 0, 64, 0.0f)) {
      // Steps come every 4 bars and transitions every 8, so bars 8, 16 and so on belong to the
      // transition alone, and bars 4, 12 and so on to the two listed kinds.
      const bool transition = step.bar % 8 == 0;
      EXPECT_EQ(transition, step.picks.size() == 1 && step.picks[0].kind == MomentKind::Transition) << step.bar;
      if (transition) {
        EXPECT_EQ(step.beats, row.want);
        // A transition gets size and speed 1 and not a draw from the director's ranges.
        EXPECT_EQ(step.picks[0].size, 1.0f);
        EXPECT_EQ(step.picks[0].speed, 1.0f);
      }
    }
  }
  // The transition record is on during the transition's beats and off after them.
  FxDirector director = enabled({4}, {MomentKind::Twist, MomentKind::Ripple});
  director.transition_bars = 8;
  director.transition_beats = 6.0f;
  // Beat 32 is bar 8, a transition step. At 5.9 beats the record is still on and at 6.0 it is off,
  // so the end is exclusive. Beat 44 is bar 11, still inside the same step.
  for (const float into : {0.0f, 1.5f, 3.0f, 5.9f, 6.0f, 12.0f}) {
    const auto active = active_with(director, 0, kNoForced, 32.0f + into, 0.0f, 0.0f);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->transition.on, into < 6.0f) << into;
    if (into < 6.0f) {
      EXPECT_FLOAT_EQ(active->transition.progress, into / 6.0f);
      // The three marks belong to the step and do not move with the beat: 0.6 beats in, the middle
      // at 3 beats and the end at 6.
      EXPECT_FLOAT_EQ(active->transition.start_beat, 32.6f);
      EXPECT_FLOAT_EQ(active->transition.swap_beat, 35.0f);
      EXPECT_FLOAT_EQ(active->transition.end_beat, 38.0f);
      EXPECT_EQ(active->transition.envelope, active->picks[0].envelope);
    }
  }
  // At the swap beat, halfway through, amount and envelope are both exactly 1.
  const auto middle = active_with(director, 0, kNoForced, 35.0f, 0.0f, 0.0f);
  EXPECT_EQ(middle->transition.amount, 1.0f);
  EXPECT_EQ(middle->picks[0].envelope, 1.0f);
}

TEST(FaceSchedule, EmptyListsAndReversedRanges) {
  // No bar lengths, lengths of zero alone, or no kinds: each gives an empty schedule, and asking
  // for a beat then gives no answer.
  for (const FxDirector& director : {enabled({}, {MomentKind::Explode}), enabled({0, 0}, {MomentKind::Explode}),
                                     enabled({4}, {})}) {
    EXPECT_TRUE(schedule(director, 0, 1000, 0.0f).empty());
    EXPECT_FALSE(active_with(director, 0, kNoForced, 100.0f, 0.0f, 0.0f));
  }
  // Listing the transition as a kind does not get it picked. The steps are there but empty, and
  // only `transition_bars` brings it in.
  FxDirector only_transition = enabled({4}, {MomentKind::Transition});
  for (const FxStep& step : schedule(only_transition, 0, 64, 0.0f)) EXPECT_TRUE(step.picks.empty()) << step.bar;
  only_transition.transition_bars = 8;
  for (const FxStep& step : schedule(only_transition, 0, 64, 0.0f))
    EXPECT_EQ(step.picks.size(), step.bar % 8 == 0 ? 1u : 0u) << step.bar;

  FxDirector reversed = enabled({4, 8}, moments());
  reversed.size = {1.2f, 0.6f};
  reversed.speed = {1.5f, 0.75f};
  reversed.length_beats = {4.0f, 1.0f};  // lmax below lmin: every length is lmin
  FxDirector low = reversed;
  // Negative sizes end at 0 and speeds of 0 at 0.1, so a pick never runs at speed zero.
  low.size = {-2.0f, -1.0f};
  low.speed = {0.0f, 0.0f};
  for (const FxStep& step : schedule(reversed, 9, 400, 0.0f)) {
    EXPECT_EQ(step.beats, 4.0f);
    for (const MomentPick& pick : step.picks) {
      // A reversed range still yields values between its two ends.
      EXPECT_TRUE(pick.size >= 0.6f && pick.size <= 1.2f) << pick.size;
      EXPECT_TRUE(pick.speed >= 0.75f && pick.speed <= 1.5f) << pick.speed;
    }
  }
  for (const FxStep& step : schedule(low, 9, 400, 0.0f))
    for (const MomentPick& pick : step.picks) {
      EXPECT_EQ(pick.size, 0.0f);
      EXPECT_FLOAT_EQ(pick.speed, 0.1f);
    }
}

TEST(FaceScheduleMode, AnswersFromTheStepThatHoldsTheBeat) {
  const FxDirector director = enabled({4}, {MomentKind::Explode});
  // The first step is at bar 4, which is beat 16. Before it there is nothing to answer with.
  EXPECT_FALSE(active_with(director, 0, kNoForced, 3.9f, 0.0f, 0.0f));
  const auto first = active_with(director, 0, kNoForced, 16.0f, 0.0f, 0.0f);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->picks.size(), 1u);
  EXPECT_EQ(first->picks[0].progress, 0.0f);
  EXPECT_EQ(first->picks[0].envelope, 0.0f);
  // Phrase limits are bars, not beats: the step at bar 4 lasts until the one at bar 8.
  EXPECT_EQ(first->phrase_start, 4u);
  EXPECT_EQ(first->phrase_end, 8u);
  EXPECT_EQ(first->phrase_kind, 1u);
  EXPECT_TRUE(first->channels.empty());
  EXPECT_EQ(first->grid, (core::fx_channels::GridVisibility{1.0f, 0.0f}));
  EXPECT_FALSE(first->transition.on);
  // An explode moment rises over its first half beat and is gone after its duration.
  const float duration = first->picks[0].duration;
  EXPECT_EQ(active_with(director, 0, kNoForced, 16.5f, 0.0f, 0.0f)->picks[0].envelope, 1.0f);
  // The pick remains in the list with envelope 0 after its duration, because the step still holds
  // the beat. Fired moments in channel mode drop out of the list instead.
  EXPECT_EQ(active_with(director, 0, kNoForced, 16.0f + duration, 0.0f, 0.0f)->picks[0].envelope, 0.0f);

  FxDirector off = director;
  off.enabled = false;
  EXPECT_FALSE(active_with(off, 0, kNoForced, 100.0f, 0.0f, 0.0f));
  // Schedule mode refuses negative and non-finite beats and the first beat past the bar range. The
  // multiplication by 4 turns the top bar into a beat.
  for (const float beat : {-0.5f, kNaN, -kInf, kInf, 4.0f * core::kTopBar})
    EXPECT_FALSE(active_with(director, 0, kNoForced, beat, 0.0f, 0.0f)) << beat;
}

TEST(FaceScheduleMode, AStepWholeMomentReachesTheNextStepOnlyOnceItIsLaidOut) {
  const FxDirector director = enabled({100}, {MomentKind::Grid});
  // Takes a bar and asks at its beat. The optional is read unchecked, so it may only be called
  // from bar 100 on, where the first step stands.
  const auto at_bar = [&](float bar) { return *active_with(director, 0, kNoForced, 4.0f * bar, 0.0f, 0.0f); };
  // The next step, at bar 200, is not in the schedule yet, so the phrase ends 32 bars after its
  // start for now. From bar 167 on the step at 200 is known and becomes the end.
  EXPECT_EQ(at_bar(100.0f).phrase_end, 132u);
  EXPECT_EQ(at_bar(166.0f).phrase_end, 132u);
  EXPECT_EQ(at_bar(167.0f).phrase_end, 200u);
  EXPECT_EQ(at_bar(100.5f).picks[0].envelope, 1.0f);
  EXPECT_FLOAT_EQ(at_bar(132.0f - 0.125f).picks[0].envelope, 0.5f);  // half a beat before the phrase end
  EXPECT_EQ(at_bar(132.0f).picks[0].envelope, 0.0f);
  // Between the provisional end at 132 and bar 167 the moment is out; it comes back once the
  // phrase stretches to bar 200.
  EXPECT_EQ(at_bar(166.75f).picks[0].envelope, 0.0f);
  EXPECT_EQ(at_bar(167.0f).picks[0].envelope, 1.0f);
  // Progress is measured against the longer phrase: 67 bars are 268 beats, out of 100 bars or 400
  // beats.
  EXPECT_FLOAT_EQ(at_bar(167.0f).picks[0].progress, 268.0f / 400.0f);
  EXPECT_FLOAT_EQ(at_bar(199.875f).picks[0].envelope, 0.5f);
  EXPECT_EQ(at_bar(200.0f).phrase_start, 200u);
}

// A director in channel mode with the default plan (eyes listed too).
FxDirector channel_director() {
  FxDirector director;
  director.enabled = true;
  director.channels.enabled = true;
  director.channels.list.push_back(Channel::Eyes);
  // Transitions start every 8 bars, the first at beat 32. Tests that want none set this back to 0.
  director.transition_bars = 8;
  return director;
}

bool has_kind(const FxActive& active, MomentKind kind) {
  return std::ranges::any_of(active.picks, [kind](const ActivePick& pick) { return pick.kind == kind; });
}

TEST(FaceChannelMode, DampingLeavesTheTransitionOutButKeepsFiredMomentsAndChannelPicks) {
  const FxDirector director = channel_director();
  Forced forced;
  // `apply` returns how many commands it took, so this also checks that the line was understood.
  ASSERT_EQ(forced.apply("fire implode 0.5", 33.0f), 1u);
  // Beat 34 is chosen to hit both at once: two beats into the transition of bar 8 and one beat
  // into the implode fired at 33, which runs for two.
  const auto plain = active_with(director, 7, forced, 34.0f, 0.0f, 0.0f);
  const auto damped = active_with(director, 7, forced, 34.0f, 0.0f, 0.5f);
  ASSERT_TRUE(plain && damped);
  EXPECT_TRUE(plain->transition.on);
  EXPECT_TRUE(has_kind(*plain, MomentKind::Transition));
  EXPECT_FALSE(damped->transition.on);
  EXPECT_FALSE(has_kind(*damped, MomentKind::Transition));
  EXPECT_TRUE(has_kind(*damped, MomentKind::Implode));
  // In channel mode the answer carries a state for each channel, not only for the running ones.
  EXPECT_EQ(damped->channels.size(), core::fx_channels::kChannelCount);

  // Over a long stretch damping 0.5 still leaves channel picks to make.
  std::size_t channel_picks = 0;
  // Takes 512 samples over 256 bars with nothing forced, so the picks counted come from the plan
  // itself.
  for (float beat = 0.0f; beat < 1024.0f; beat += 2.0f) {
    const auto active = active_with(director, 7, kNoForced, beat, 0.0f, 0.5f);
    for (const ActivePick& pick : active->picks) channel_picks += pick.kind != MomentKind::Transition;
    EXPECT_FALSE(active->transition.on);
  }
  // A floor for the sum over all samples, not an expected count.
  EXPECT_GT(channel_picks, 50u);

  // No transition starts at bar 0.
  for (const float beat : {0.0f, 1.0f, 3.5f})
    EXPECT_FALSE(active_with(director, 7, kNoForced, beat, 0.0f, 0.0f)->transition.on) << beat;
}

TEST(FaceChannelMode, AFiredMomentRunsTwoBeatsAndAFiredTransitionItsOwnLength) {
  FxDirector director = channel_director();
  director.channels.list.clear();  // nothing planned: only what is fired
  director.transition_bars = 0;
  director.transition_beats = 6.0f;
  Forced forced;
  // A script may hold several lines, and both commands start at beat 10.
  ASSERT_EQ(forced.apply("fire explode 1.5\nfire transition", 10.0f), 2u);
  struct Row {
    float beat;
    std::optional<float> explode;     // envelope, none when the moment is gone
    std::optional<float> transition;
  };
  // Both envelopes are 0 at beat 10 and full half a beat later. The explode is at one half with
  // 0.4 beats left and gone at exactly 12; the transition reaches one half with 1.2 beats left and
  // is gone at 16.
  for (const Row& row : {Row{9.9f, {}, {}}, Row{10.0f, 0.0f, 0.0f}, Row{10.5f, 1.0f, 1.0f},
                         Row{11.6f, 0.5f, 1.0f}, Row{12.0f, {}, 1.0f}, Row{14.8f, {}, 0.5f}, Row{16.0f, {}, {}}}) {
    const auto active = active_with(director, 1, forced, row.beat, 0.0f, 0.0f);
    ASSERT_TRUE(active);
    // An optional tells a moment that is not listed from one that is listed with envelope 0, as at
    // beat 10.
    std::optional<float> explode;
    std::optional<float> transition;
    for (const ActivePick& pick : active->picks) {
      EXPECT_EQ(pick.speed, 1.0f);
      if (pick.kind == MomentKind::Explode) {
        explode = pick.envelope;
        EXPECT_EQ(pick.size, 1.5f);
        EXPECT_EQ(pick.duration, 2.0f);
      }
      if (pick.kind == MomentKind::Transition) {
        transition = pick.envelope;
        EXPECT_EQ(pick.duration, 6.0f);
      }
    }
    EXPECT_EQ(explode.has_value(), row.explode.has_value()) << row.beat;
    EXPECT_EQ(transition.has_value(), row.transition.has_value()) << row.beat;
    // Reads the values only when both exist. A moment missing on one side has already been
    // reported by the checks above.
    if (explode && row.explode) {
      EXPECT_NEAR(*explode, *row.explode, 1e-6f) << row.beat;
    }
    if (transition && row.transition) {
      EXPECT_NEAR(*transition, *row.transition, 1e-5f) << row.beat;
    }
    EXPECT_FALSE(active->transition.on);  // a fired transition leaves the record to the periodic one
  }
}

TEST(FaceChannelMode, AnEyeLookRaisesTheModelOffAndTurnsTheOthersDown) {
  FxDirector director = channel_director();
  director.transition_bars = 0;
  Forced forced;
  ASSERT_EQ(forced.apply("eyes look", 5.0f), 1u);
  // Rebuilds the seed that the director hands to its channels, from the scene seed 3 and its own
  // seed, so that `channels_at` below gives the same plan.
  const std::uint64_t seed = core::keyed_hash(3, director.seed);
  for (const float beat : {9.0f, 12.0f}) {
    const auto active = active_with(director, 3, forced, beat, 0.0f, 0.0f);
    // The channel states with the forced look in them but before the look acts on the other
    // channels; this is the baseline for the checks below.
    const auto plain = core::fx_channels::channels_at(director.channels, seed, forced, beat, 0.0f);
    const ChannelState& eyes = *active->channel(Channel::Eyes);
    const auto take = core::fx_channels::eyes_take(eyes, beat);
    // Stops if the look takes nothing at this beat, because the checks on the other channels would
    // then hold without any effect.
    ASSERT_GT(take.take, 0.0f) << beat;
    const ChannelState& off = *active->channel(Channel::ModelOff);
    // The larger of the look's own value and the planned level, so a look can raise model_off but
    // not lower it. Entry 13 of the plan is read as the model_off state.
    EXPECT_EQ(off.level, std::fmax(take.model_off, plain[13].level));
    EXPECT_GE(off.intensity, 1.0f);
    EXPECT_TRUE(off.status == Status::Running || off.status == Status::ForcedOn);
    for (std::size_t i = 0; i < plain.size(); ++i) {
      if (plain[i].channel == Channel::ModelOff || plain[i].channel == Channel::Eyes) continue;
      // What the look takes is removed in proportion: with a take of 0.25, a level of 0.8 falls to
      // 0.6.
      EXPECT_EQ(active->channels[i].level, plain[i].level * (1.0f - take.take)) << beat << " channel " << i;
    }
  }
}

TEST(FaceChannelMode, ChannelPicksFollowTheRunningChannels) {
  const FxDirector director = channel_director();
  for (float beat = 0.0f; beat < 1024.0f; beat += 1.5f) {
    const auto active = active_with(director, 5, kNoForced, beat, 0.0f, 0.0f);
    ASSERT_TRUE(active);
    // The phrase start is a bar, so the beat is divided by 4 before they are compared.
    EXPECT_LE(active->phrase_start, beat / 4.0f);
    EXPECT_GT(active->phrase_end, active->phrase_start);
    // These two channels map straight to one moment kind each, so the pick can be worked out from
    // the channel's state.
    for (const auto& [channel, kind] : {std::pair{Channel::Grid, MomentKind::Grid},
                                        std::pair{Channel::Lasers, MomentKind::Lasers}}) {
      const ChannelState& state = *active->channel(channel);
      const auto pick = std::ranges::find(active->picks, kind, &ActivePick::kind);
      // Holds both ways: a running channel has its pick, and a channel at level 0 has none.
      EXPECT_EQ(pick != active->picks.end(), state.level > 0.0f) << beat;
      if (pick != active->picks.end()) {
        EXPECT_EQ(pick->envelope, state.level);
        EXPECT_EQ(pick->size, state.size * state.intensity);
        EXPECT_EQ(channel_gain(active, channel), state.level * state.intensity);
      }
    }
    const bool moments_running = active->channel(Channel::Moments)->level > 0.0f;
    for (const ActivePick& pick : active->picks) {
      // Relies on the order of the enum: a kind placed before `Grid` counts as coming from the
      // moments channel, so a new kind must go on the right side of it.
      if (pick.kind < MomentKind::Grid) {
        EXPECT_TRUE(moments_running) << beat;
        EXPECT_GE(pick.duration, 1.0f);
        EXPECT_LE(pick.duration, 4.0f);
        EXPECT_GE(pick.envelope, 0.0f);
        EXPECT_LE(pick.envelope, 1.0f);
      }
    }
    const float leak = active->inner_leak();
    EXPECT_GE(leak, 0.0f);
    EXPECT_LE(leak, 1.0f);
    // The leak is at least the model_off level, cut off at 1 because a level may exceed 1 while
    // the leak may not.
    EXPECT_GE(leak, active->channel(Channel::ModelOff)->level > 1.0f ? 1.0f
                                                                       : active->channel(Channel::ModelOff)->level);
  }
  // A beat past the top of the bar range is answered as beat 0.
  EXPECT_EQ(active_with(director, 5, kNoForced, kInf, 0.0f, 0.0f),
            active_with(director, 5, kNoForced, 0.0f, 0.0f, 0.0f));
}

TEST(FaceQueries, ScheduleModeGainsAndLeaksAreWholeAndAmbientFollowsTheSwitches) {
  const FxDirector director = enabled({4}, {MomentKind::Explode});
  const auto active = active_with(director, 0, kNoForced, 17.0f, 0.0f, 0.0f);
  ASSERT_TRUE(active);
  for (const Channel channel : {Channel::Glasses, Channel::Aura, Channel::Orbit, Channel::Particles, Channel::HoverFx})
    EXPECT_EQ(channel_gain(active, channel), 1.0f);
  // No answer at all also counts as full gain, so elements stay visible when the director is off
  // or has not reached its first step.
  EXPECT_EQ(channel_gain(std::nullopt, Channel::Aura), 1.0f);
  EXPECT_EQ(active->inner_leak(), 1.0f);
  // Schedule mode holds no channel states, so the lookup gives null. The channel mode tests can
  // read the pointer directly because each channel is present there.
  EXPECT_EQ(active->channel(Channel::Camera), nullptr);

  FxDirector exclusive = director;
  exclusive.exclusive = true;
  FxDirector channels = director;
  channels.channels.enabled = true;
  FxDirector disabled = exclusive;
  disabled.enabled = false;
  // Without a pick of the kind the last three numbers rest at 0, 0 and 1. The first is 1 in plain
  // schedule mode and 0 when the director is exclusive or runs channels; a disabled director
  // ignores its exclusive switch.
  for (const MomentKind kind : {MomentKind::Grid, MomentKind::Glitch, MomentKind::Skin, MomentKind::Lasers,
                                MomentKind::Bursts}) {
    EXPECT_EQ(ambient(director, active, kind), (Ambient{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(ambient(disabled, active, kind), (Ambient{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(ambient(exclusive, active, kind), (Ambient{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(ambient(channels, std::nullopt, kind), (Ambient{0.0f, 0.0f, 0.0f, 1.0f}));
  }
  // Built by hand so that the results follow from a few known numbers and no schedule is involved.
  FxActive glitching;
  glitching.picks.push_back({.size = 0.8f, .speed = 2.0f, .duration = 4.0f, .progress = 0.5f, .envelope = 0.5f,
                             .kind = MomentKind::Glitch});
  EXPECT_EQ(ambient(director, glitching, MomentKind::Glitch), (Ambient{1.2f, 0.5f, 0.8f, 2.0f}));
  // With the exclusive switch the first number is envelope times size, 0.5 * 0.8 = 0.4. The other
  // three are the pick's envelope, size and speed.
  EXPECT_EQ(ambient(exclusive, glitching, MomentKind::Glitch), (Ambient{0.4f, 0.5f, 0.8f, 2.0f}));

  // One channel state is enough to end the full gains of schedule mode: a channel that is not in
  // the list, aura below, now gets gain 0.
  glitching.channels.resize(1);
  glitching.channels[0].channel = Channel::InnerRays;
  glitching.channels[0].level = 0.5f;
  glitching.channels[0].intensity = 0.5f;
  // Level times intensity of the inner rays, 0.5 * 0.5.
  EXPECT_EQ(glitching.inner_leak(), 0.25f);
  glitching.picks.push_back({.size = 1.0f, .envelope = 0.75f, .kind = MomentKind::Sweep});
  // The larger source wins and the two are not added: the sweep's envelope of 0.75 replaces 0.25,
  // where a sum would give 1.
  EXPECT_EQ(glitching.inner_leak(), 0.75f);
  EXPECT_EQ(channel_gain(glitching, Channel::Aura), 0.0f);
  EXPECT_EQ(channel_gain(glitching, Channel::InnerRays), 0.25f);
}

}  // namespace
