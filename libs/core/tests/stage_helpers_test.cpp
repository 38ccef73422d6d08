// The small shaping helpers the stage passes share: band levels, the inner
// rays' level and colour cycle, the burst ramp, the bar ramp, and the
// facial elements' beat pulse and glass parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/band.hpp"
#include "core/elements.hpp"
#include "core/inner.hpp"
#include "core/light.hpp"
#include "core/window.hpp"
#include "test_support/float_specials.hpp"

namespace {

using core::elements::BeatScale;
using core::elements::Glass;
using core::features::MusicFrame;
using core::inner::BurstRamp;
using core::inner::ColorStep;
using core::inner::InnerRays;
using core::visuals::Band;
using core::visuals::LightAudio;

using test_support::kNaN;
using test_support::kInf;

// Only the five values passed in are set and the rest of the frame keeps its defaults, so a row
// depends on nothing it does not show.
MusicFrame bands(float sub, float bass, float mid, float high, float kick = 0.0f) {
  MusicFrame music;
  music.sub = sub;
  music.bass = bass;
  music.mid = mid;
  music.high = high;
  music.kick = kick;
  return music;
}

// `Lowmid` is the mean of bass and mid. The row with 1.6 and −1 settles the order of the steps:
// averaging first gives 0.3, while clamping each band first would give (1 + 0) / 2 = 0.5. A NaN
// band reads as 0.
TEST(BandLevel, ReadsItsBandAndClampsAfterAveraging) {
  struct Row {
    Band band;
    MusicFrame music;
    float want;
  };
  for (const Row& row : {
           Row{Band::Lowmid, bands(0, 0.8f, 0.4f, 0), 0.6f},
           Row{Band::Lowmid, bands(0, 1.6f, 1.0f, 0), 1.0f},  // clamped after the average, not before
           Row{Band::Lowmid, bands(0, 1.6f, -1.0f, 0), 0.3f},
           Row{Band::Sub, bands(0.25f, 0.9f, 0.9f, 0.9f), 0.25f},
           Row{Band::Bass, bands(0.9f, -0.5f, 0.9f, 0.9f), 0.0f},
           Row{Band::Mid, bands(0, 0, 0.7f, 0), 0.7f},
           Row{Band::High, bands(0, 0, 0, 3.0f), 1.0f},
           Row{Band::High, bands(0, 0, 0, kNaN), 0.0f},
       }) {
    EXPECT_FLOAT_EQ(core::visuals::level(row.band, row.music), row.want) << static_cast<int>(row.band);
    // The same rows check that `LightAudio::band_level` agrees with the free function, so the two
    // cannot drift apart unnoticed.
    EXPECT_FLOAT_EQ(LightAudio{.band = row.band}.band_level(row.music), row.want);
  }
}

TEST(InnerRaysLevel, AddsFloorBandAndKickAndNeverGoesBelowZero) {
  EXPECT_FLOAT_EQ(InnerRays{}.level(bands(0, 1.0f, 0, 0, 2.0f)), 1.15f);
  // A silent frame leaves just the default floor of 0.35, which the other rows build on.
  EXPECT_FLOAT_EQ(InnerRays{}.level(MusicFrame{}), 0.35f);
  // With the high band at 0.5 and a gain of 2 the level is 0.35 + 1.0. The bass of 1 in the same
  // frame must not count.
  const InnerRays high{.band = Band::High, .band_gain = 2.0f};
  EXPECT_FLOAT_EQ(high.level(bands(0, 1, 0, 0.5f)), 1.35f);
  // The sum is 0.35 − 3 = −2.65, so the result has to be held at 0.
  const InnerRays sunk{.band_gain = -3.0f};
  EXPECT_EQ(sunk.level(bands(0, 1.0f, 0, 0)), 0.0f);
  // The kick is held to 1 before its gain is applied: 4 counts as 1, and 1 × 2 gives 2, where an
  // unclamped kick would give 8.
  const InnerRays kicked{.kick_gain = 2.0f, .floor = 0.0f};
  EXPECT_FLOAT_EQ(kicked.level(bands(0, 0, 0, 0, 4.0f)), 2.0f);  // no upper clamp
}

// The beat divided by the period gives the step, and the fraction fades over its first quarter. At
// beat 0.25 with a period of 2 the step is 0 and the fraction 0.125, so the mix is 0.125 / 0.25 =
// 0.5, from the last entry to the first.
TEST(InnerRaysColor, FadesFromThePreviousEntryOverAPeriodsFirstQuarter) {
  struct Row {
    std::vector<std::uint64_t> colors;
    float color_beats;
    float beat;
    ColorStep want;
  };
  const std::vector<std::uint64_t> three{3, 5, 7};
  // In the row with a period of −1, the eighth of a beat also applies: 0.1875 / 0.125 = 1.5, which
  // is step 1 with its fade finished. An empty list gives entry 1 on both sides with the mix at 1,
  // although beat 3.1 would otherwise be at 0.4 of its fade.
  for (const Row& row : {
           Row{three, 2.0f, 0.0f, {7, 3, 0.0f}},  // beat 0 fades from the last entry
           Row{three, 2.0f, 0.25f, {7, 3, 0.5f}},
           Row{three, 2.0f, 1.0f, {7, 3, 1.0f}},
           Row{three, 2.0f, 2.0f, {3, 5, 0.0f}},
           Row{three, 2.0f, 6.0f, {7, 3, 0.0f}},  // wraps around
           Row{three, 0.0f, 0.125f, {3, 5, 0.0f}},  // a zero period acts as an eighth of a beat
           Row{three, -1.0f, 0.1875f, {3, 5, 1.0f}},
           Row{three, 2.0f, -5.0f, {7, 3, 0.0f}},   // a negative beat counts as 0
           Row{three, 2.0f, kNaN, {7, 3, 0.0f}},
           Row{three, 2.0f, 1e30f, {3, 5, 0.0f}},  // the step saturates at 2^63 − 1, which is 1 mod 3
           Row{three, 2.0f, kInf, {3, 5, 0.0f}},
           Row{{9}, 1.0f, 7.5f, {9, 9, 1.0f}},
           Row{{}, 1.0f, 3.1f, {1, 1, 1.0f}},
       }) {
    const ColorStep got = InnerRays{.colors = row.colors, .color_beats = row.color_beats}.color_at(row.beat);
    EXPECT_EQ(got.from, row.want.from) << row.color_beats << " at " << row.beat;
    EXPECT_EQ(got.to, row.want.to) << row.color_beats << " at " << row.beat;
    EXPECT_NEAR(got.mix, row.want.mix, 1e-6f) << row.color_beats << " at " << row.beat;
  }
  // The halfway point maps to itself, and inputs outside 0..1 are held to the ends.
  EXPECT_EQ(core::inner::smooth(0.5f), 0.5f);
  EXPECT_EQ(core::inner::smooth(-2.0f), 0.0f);
  EXPECT_EQ(core::inner::smooth(7.0f), 1.0f);
}

TEST(BurstRamp, MovesTowardItsTargetAtMostAQuarterSecondAStep) {
  BurstRamp ramp;
  ramp.set(1.0f, 0.1f);
  // `set` changes the target and the ramp length but leaves the value alone, so a new target does
  // not make the ramp jump.
  EXPECT_EQ(ramp, (BurstRamp{.value = 0.0f, .target = 1.0f, .ramp_s = 0.25f}));  // held to a quarter second
  // `step` returns a smoothed form of the value it stores. The value moves by 0.1 / 0.25 = 0.4,
  // and 3 × 0.4² − 2 × 0.4³ = 0.352 is returned.
  EXPECT_NEAR(ramp.step(0.1f), 0.352f, 1e-6f);
  EXPECT_NEAR(ramp.value, 0.4f, 1e-6f);
  EXPECT_NEAR(ramp.step(0.1f), 0.896f, 1e-6f);
  EXPECT_NEAR(ramp.value, 0.8f, 1e-6f);
  EXPECT_EQ(ramp.step(0.1f), 1.0f);  // never overshoots
  EXPECT_EQ(ramp.value, 1.0f);

  ramp.set(-3.0f, 8.0f);  // the target is held to 0..1, the value stays
  EXPECT_EQ(ramp, (BurstRamp{.value = 1.0f, .target = 0.0f, .ramp_s = 8.0f}));
  // The comma operator runs the step first and then reads the value. The 2 s frame moves it by
  // 0.25 / 8, down to 0.96875.
  EXPECT_FLOAT_EQ((ramp.step(2.0f), ramp.value), 1.0f - 0.25f / 8.0f);  // a long frame counts as 0.25 s

  BurstRamp fast;
  // The shortest ramp and the longest counted frame are both 0.25 s, so one step can cover the
  // whole range but not more.
  fast.set(1.0f, 0.0f);
  fast.step(2.0f);
  EXPECT_EQ(fast.value, 1.0f);  // a 2 s step moves it by at most 1

  // Built without `set`, the ramp keeps its length of 0. `step` then uses 0.9 s, which avoids a
  // division by zero.
  BurstRamp never_set{.value = 0.0f, .target = 1.0f, .ramp_s = 0.0f};
  never_set.step(0.25f);
  EXPECT_FLOAT_EQ(never_set.value, 0.25f / 0.9f);
  // Negative, NaN and zero time steps leave the value where it is. The returned 0.5 equals the
  // stored one because smoothing keeps the midpoint.
  for (const float dt : {-1.0f, kNaN, 0.0f}) {
    BurstRamp held{.value = 0.5f, .target = 1.0f, .ramp_s = 1.0f};
    EXPECT_EQ(held.step(dt), 0.5f) << dt;
    EXPECT_EQ(held.value, 0.5f) << dt;
  }
}

// The arguments are the current bar, the starting bar and the length in bars. Without a positive
// length the result switches from 0 to 1 exactly at the start; otherwise it is (bar − start) /
// length held to 0..1, such as (4 − 3) / 4 = 0.25.
TEST(BarRamp, RisesOverItsLengthOrStepsWithoutOne) {
  using core::visuals::bar_ramp;
  EXPECT_EQ(bar_ramp(3.0f, 3.0f, 0.0f), 1.0f);
  EXPECT_EQ(bar_ramp(2.999f, 3.0f, 0.0f), 0.0f);
  EXPECT_EQ(bar_ramp(3.0f, 3.0f, -2.0f), 1.0f);
  EXPECT_EQ(bar_ramp(4.0f, 3.0f, 4.0f), 0.25f);
  EXPECT_EQ(bar_ramp(1.0f, 3.0f, 4.0f), 0.0f);
  EXPECT_EQ(bar_ramp(30.0f, 3.0f, 4.0f), 1.0f);
}

// A frame at beat `beat` (bar = beat / 4) with `level` as the fourth leading value.
MusicFrame at_beat(float beat, float level) {
  MusicFrame music;
  // Bar and beat are set together because the scale uses both kinds of time; a frame with only one
  // of them set would contradict itself.
  music.bar = beat / 4.0f;
  music.beat = beat;
  music.kick_strength[3] = level;
  return music;
}

// The comparison is exact, even at infinite and NaN beats. Zero times NaN is still NaN, so a zero
// gain has to leave the beat's value out of the result altogether.
TEST(BeatScale, WithoutKickPopOrDriftIsExactlyOne) {
  const BeatScale still{.kick = 0.0f, .pop = 0.0f, .drift = {1.0f, 1.0f}};
  for (const std::uint64_t seed : {0ull, 7ull, ~0ull})
    for (const std::uint64_t index : {0ull, 3ull, ~0ull})
      for (const float beat : {0.0f, 0.1f, 4.05f, 13.7f, 1e9f, kInf, kNaN})
        EXPECT_EQ(still.at(seed, index, at_beat(beat, 1.0f)), 1.0f) << seed << " " << index << " " << beat;
}

TEST(BeatScale, PulsesAfterTheBeatAndShrinksTheChosenShare) {
  // At 0.17 beats after the beat the pulse is exp(−0.17 / 0.25) = 0.5066, and half of that gives
  // 1.2533.
  const BeatScale grow{.kick = 0.5f, .shrink_share = 0.0f, .pop = 0.0f, .drift = {1.0f, 1.0f}, .decay = 0.25f};
  BeatScale shrink = grow;
  shrink.shrink_share = 1.0f;
  // Shares of 0 and 1 leave nothing to the choice made per seed and index, so every index must
  // give the same result.
  for (const std::uint64_t index : {0ull, 1ull, 5ull}) {
    EXPECT_EQ(grow.at(3, index, at_beat(5.0f, 1.0f)), 1.0f);  // the attack has not begun
    EXPECT_NEAR(grow.at(3, index, at_beat(5.17f, 1.0f)), 1.0f + 0.5f * std::exp(-0.68f), 2e-4f);
    EXPECT_NEAR(grow.at(3, index, at_beat(5.17f, 1.0f)), 1.2533f, 2e-4f);
    // Shrinking goes 0.6 times as far as growing: 1 − 0.5 × 0.6 × 0.5066 = 0.8480.
    EXPECT_NEAR(shrink.at(3, index, at_beat(5.17f, 1.0f)), 0.8480f, 2e-4f);
    EXPECT_LT(grow.at(3, index, at_beat(5.9f, 1.0f)), grow.at(3, index, at_beat(5.5f, 1.0f)));  // decays
    EXPECT_NEAR(grow.at(3, index, at_beat(5.17f, 4.0f)), 1.2533f, 2e-4f);  // the level is held to 1
    // A negative level counts as 0, so the pulse does not turn into a shrink.
    EXPECT_EQ(grow.at(3, index, at_beat(5.17f, -1.0f)), 1.0f);
  }
  // Both drift values are negative, which shows the lower bound: the scale stops at 0.05 and does
  // not reach zero or flip its sign.
  const BeatScale sunk{.kick = 0.0f, .pop = 0.0f, .drift = {-40.0f, -30.0f}};
  EXPECT_EQ(sunk.at(1, 2, at_beat(9.3f, 1.0f)), 0.05f);
}

TEST(BeatScale, PopsOnlyOnABarsFirstBeat) {
  const BeatScale pop{.kick = 0.0f, .pop = 1.0f, .pop_share = 1.0f, .drift = {1.0f, 1.0f}};
  // The copy differs in its share alone, so the paired expectations below isolate what `pop_share`
  // does.
  const BeatScale never = [&] {
    BeatScale copy = pop;
    copy.pop_share = 0.0f;
    return copy;
  }();
  for (const float bar_beat : {0.0f, 12.0f, 40.0f}) {
    // Beats 0, 12 and 40 begin bars 0, 3 and 10. The level is 0 here, so the pop does not depend
    // on the kick, and it fades with its own 0.45-beat constant.
    EXPECT_NEAR(pop.at(9, 4, at_beat(bar_beat + 0.17f, 0.0f)), 1.0f + 0.5f * std::exp(-0.17f / 0.45f), 1e-4f) << bar_beat;
    EXPECT_EQ(never.at(9, 4, at_beat(bar_beat + 0.17f, 0.0f)), 1.0f) << bar_beat;
    for (const float later : {1.17f, 2.17f, 3.17f})
      EXPECT_EQ(pop.at(9, 4, at_beat(bar_beat + later, 1.0f)), 1.0f) << bar_beat + later;
  }
}

TEST(BeatScale, DriftsBetweenItsTwoValuesOncePerPhrase) {
  const BeatScale drift{.kick = 0.0f, .pop = 0.0f, .drift = {0.5f, 2.0f}, .phrase_bars = 8.0f};
  // Both starting values lie outside the drift range of 0.5 to 2, so the first sample replaces
  // them.
  float low = 10.0f;
  float high = 0.0f;
  for (int beat = 0; beat < 32; ++beat) {
    const float scale = drift.at(1, 0, at_beat(static_cast<float>(beat), 0.0f));
    low = std::fmin(low, scale);
    high = std::fmax(high, scale);
    // Eight bars of four beats make 32 beats, after which the drift repeats.
    EXPECT_NEAR(scale, drift.at(1, 0, at_beat(static_cast<float>(beat) + 32.0f, 0.0f)), 1e-4f);  // one phrase later
  }
  // The drift is sampled on whole beats, which may fall beside its turning points, so the extremes
  // get a wider tolerance.
  EXPECT_NEAR(low, 0.5f, 0.05f);
  EXPECT_NEAR(high, 2.0f, 0.05f);
}

TEST(GlassPrmW, GivesGlassPiecesThreePlusTheirAmount) {
  struct Row {
    Glass glass;
    std::string piece;
    float want;
  };
  for (const Row& row : {
           Row{{{"shield_hex"}, 2.5f}, "shield_hex", 4.0f},
           Row{{{"shield_hex"}, 2.5f}, "shield_grid", 2.0f},
           Row{{{"shield_hex"}, 0.0f}, "shield_hex", 2.0f},
           Row{{{"shield_hex"}, 0.4f}, "shield_hex", 3.4f},
           Row{{{"shield_hex"}, kNaN}, "shield_hex", 2.0f},
           Row{{{}, 1.0f}, "shield_hex", 2.0f},
           Row{{{"shield_hex"}, 0.4f}, "Shield_hex", 2.0f},  // matched exactly
       })
    EXPECT_FLOAT_EQ(row.glass.prm_w(row.piece), row.want) << row.piece << " " << row.glass.amount;
}

}  // namespace
