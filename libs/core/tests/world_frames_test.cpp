// The prism field's and the fractal tunnel's frames and counts, and the
// prism field's glitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <tuple>

#include "core/prism_frame.hpp"
#include "core/tunnel_frame.hpp"

namespace {

using core::prism::PrismCounts;
using core::prism::PrismField;
using core::prism::PrismFrame;
using core::prism::PrismGlitch;
using core::tunnel::FractalTunnel;
using core::tunnel::TunnelCounts;
using core::tunnel::TunnelFrame;
using core::worlds::ActiveFx;
using core::worlds::Overrides;
using core::worlds::ScheduledFx;

// Turns a phase in radians into whole turns in the reverse test's expected depth.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// `effect` playing for the 8 bars from bar 4 (beats 16 to 48).
ActiveFx playing(std::size_t effect) { return ActiveFx{ScheduledFx{.effect = effect, .start = 4.0f, .bars = 8.0f}}; }

// The fixed default seed makes the tests that follow the seeded walk give the same numbers on each
// run. The field is the default one, so a test that needs other settings calls `frame` itself.
PrismFrame prism_at(const ActiveFx& active, float beat, const Overrides& overrides = {}, std::uint64_t seed = 5) {
  return core::prism::frame(PrismField{}, seed, overrides, active, beat);
}

// Unlike `prism_at` it takes the record, since the tunnel tests change its look, counter and
// intro.
TunnelFrame tunnel_at(const FractalTunnel& tunnel, const ActiveFx& active, float beat, const Overrides& overrides = {},
                      std::uint64_t seed = 5) {
  return core::tunnel::frame(tunnel, seed, overrides, active, beat);
}

TEST(WorldFrames, FadeInOverTheIntroBarsOfAtLeastTwo) {
  struct Row {
    float intro_bars;
    float beat;
    float intro;
  };
  // The intro is the beat over four times the bars, held to 1: 4 bars at beat 8 give 8 / 16 = 0.5.
  // One bar counts as two, so beat 4 gives 4 / 8 = 0.5 and not 1. NaN also falls back to two bars,
  // which are full at beat 8.
  for (const Row row : {Row{2.0f, 0.0f, 0.0f}, Row{2.0f, 4.0f, 0.5f}, Row{2.0f, 8.0f, 1.0f}, Row{2.0f, 900.0f, 1.0f},
                        Row{1.0f, 4.0f, 0.5f}, Row{4.0f, 8.0f, 0.5f}, Row{std::nanf(""), 8.0f, 1.0f}}) {
    PrismField field;
    field.intro_bars = row.intro_bars;
    EXPECT_FLOAT_EQ(core::prism::frame(field, 1, {}, {}, row.beat).intro, row.intro) << row.intro_bars;
    FractalTunnel tunnel;
    tunnel.intro_bars = row.intro_bars;
    EXPECT_FLOAT_EQ(tunnel_at(tunnel, {}, row.beat).intro, row.intro) << row.intro_bars;
  }
}

TEST(WorldFrames, OverridesReplaceTheLookAndPresence) {
  struct Row {
    Overrides overrides;
    std::size_t prism_row;
    std::size_t tunnel_row;
    float presence;
  };
  // A look past the end is held to the last row and does not wrap round: 9 modulo 4 would be row
  // 1, yet row 3 is wanted. A presence is held to 0..1, so 1.5 gives 1 and -0.5 gives 0. An
  // override left unset keeps the record's own look 0 and presence 1.
  for (const Row& row : {Row{{}, 0, 0, 1.0f}, Row{{.look = 7}, 3, 3, 1.0f}, Row{{.look = 9}, 3, 3, 1.0f},
                         Row{{.look = 1}, 1, 1, 1.0f}, Row{{.presence = 1.5f}, 0, 0, 1.0f},
                         Row{{.presence = -0.5f}, 0, 0, 0.0f}, Row{{.look = 2, .presence = 0.25f}, 2, 2, 0.25f}}) {
    const PrismFrame prism = prism_at({}, 3.0f, row.overrides);
    // Exact comparison, because the shape has to be the table's row with no effect or rounding
    // applied to it.
    EXPECT_EQ(prism.shape, core::prism::kLookShapes[row.prism_row]);
    EXPECT_EQ(prism.presence, row.presence);
    const TunnelFrame tunnel = tunnel_at(FractalTunnel{}, {}, 3.0f, row.overrides);
    EXPECT_EQ(tunnel.sides_from, core::tunnel::kLookShapes[row.tunnel_row].sides);
    EXPECT_EQ(tunnel.ratio, core::tunnel::kLookShapes[row.tunnel_row].ratio);
    EXPECT_EQ(tunnel.presence, row.presence);
  }
  PrismField faint;
  faint.presence = 0.3f;
  faint.look = 2;
  // With no override the record's own values count. At beat 0 the fade-in is still 0 while the
  // presence reads 0.3, so the two stay separate values and whoever draws the frame has to apply
  // both.
  EXPECT_EQ(core::prism::frame(faint, 1, {}, {}, 0.0f).presence, 0.3f);
  EXPECT_EQ(core::prism::frame(faint, 1, {}, {}, 0.0f).shape, core::prism::kLookShapes[2]);
}

TEST(PrismFrames, WithoutMirrorTheFoldsAreTwoAndShatterAndStepsNeedTheirEffects) {
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    // Beat 17.6 is only 1.6 beats into the effect, and the wave must already stand at exactly 1
    // there. Many seeds are tried because the seeded walk must not leak into effects that are not
    // playing.
    for (const float beat : {17.6f, 20.0f, 33.9f}) {
      const PrismFrame wave = prism_at(playing(1), beat, {}, seed);
      EXPECT_EQ(wave.mirror_from, 2u);
      EXPECT_EQ(wave.mirror_to, 2u);
      EXPECT_EQ(wave.mirror_blend, 0.0f);
      EXPECT_EQ(wave.mirror, 0.0f);
      EXPECT_EQ(wave.shatter, 0.0f);
      EXPECT_EQ(wave.steps, 0.0f);
      EXPECT_EQ(wave.wave, 1.0f);
      EXPECT_EQ(wave.lens, 0.0f);
    }
  }
  // Played, they move with the seeded walk.
  int moved = 0;
  // The range keeps two beats clear of both ends of the effect, so the easing in and out does not
  // count as movement.
  for (float beat = 18.0f; beat < 46.0f; beat += 0.37f) {
    moved += prism_at(playing(0), beat).shatter > 0.0f;
    moved += prism_at(playing(3), beat).steps != 0.0f;
    EXPECT_LE(std::fabs(prism_at(playing(3), beat).steps), 0.45f);
  }
  // The loop takes 76 samples of two effects. One effect alone could reach 76 at most, so passing
  // 100 proves that both the shatter and the steps move.
  EXPECT_GT(moved, 100);
  EXPECT_EQ(prism_at(playing(5), 30.0f).depth_flip, 1.0f);
  EXPECT_EQ(prism_at(playing(2), 30.0f).lens, 1.0f);
  // Without effects the two phases grow steadily with the beat: 0.04 a beat gives 0.4 at beat 10,
  // and 0.5 a beat gives 5.
  EXPECT_FLOAT_EQ(prism_at({}, 10.0f).spin, 0.4f);
  EXPECT_FLOAT_EQ(prism_at({}, 10.0f).travel, 5.0f);
}

// Each two-beat step's choice, read at its start and along it: it changes
// only at even beats and glides in over the first half beat.
template <typename Choice>
void expect_two_beat_steps(Choice choice) {
  // Without this count a choice that never changes would pass the checks on the steps.
  int changes = 0;
  // Steps 9 to 22 start at beats 18 to 44 and the last look ahead reads beat 46, so each read
  // falls inside the effect's beats 16 to 48, two beats or more from its ends.
  for (int step = 9; step < 23; ++step) {
    const float start = 2.0f * static_cast<float>(step);
    const auto [from, to, blend] = choice(start);
    EXPECT_EQ(blend, 0.0f) << start;
    changes += from != to;
    for (const float into : {0.125f, 0.25f, 0.5f, 1.0f, 1.9f}) {
      const auto [later_from, later_to, later_blend] = choice(start + into);
      EXPECT_EQ(later_from, from) << start + into;
      EXPECT_EQ(later_to, to) << start + into;
      // The glide is a smoothstep over half a beat. At 0.125 beats t is 0.25, so 3 * 0.0625 - 2 *
      // 0.015625 = 0.15625; at 0.25 beats t is 0.5 and gives 0.5. From half a beat on it stays at
      // 1.
      const float want = into >= 0.5f ? 1.0f : into == 0.25f ? 0.5f : 0.15625f;
      EXPECT_FLOAT_EQ(later_blend, want) << start + into;
    }
    const auto [next_from, next_to, next_blend] = choice(start + 2.0f);
    // Each step starts from the value the last one reached. The blend falls from 1 back to 0 at
    // the boundary, so without this link the picture would jump there.
    EXPECT_EQ(next_from, to) << start;
  }
  EXPECT_GT(changes, 4);
}

TEST(PrismFrames, TheMirrorsFoldCountChangesOnlyAtEvenBeats) {
  expect_two_beat_steps([](float beat) {
    const PrismFrame f = prism_at(playing(4), beat);
    // Runs on each beat the helper reads, so the mirror has to be fully on throughout and the fold
    // counts are seen at full strength.
    EXPECT_EQ(f.mirror, 1.0f);
    return std::tuple{f.mirror_from, f.mirror_to, f.mirror_blend};
  });
}

TEST(PrismFrames, CountsHoldTheQualityAndTheRanges) {
  struct Row {
    std::uint32_t slices;
    std::uint32_t per;
    float quality;
    PrismCounts counts;
  };
  // Quality is held to 0.25..1 and scales only the slices, not `per`. 64 at 0.1 gives 64 * 0.25 =
  // 16, and 50 at 0.25 gives 12.5, rounded up to 13. The result is then held to 8..160, so 10 at
  // 0.25 gives 8. `per` is held to 2..24. NaN quality counts as the lowest, and the largest 32-bit
  // count must end at 160 and not wrap.
  for (const Row row : {Row{64, 10, 1.0f, {64, 10}}, Row{64, 10, 0.1f, {16, 10}}, Row{64, 10, 0.5f, {32, 10}},
                        Row{4, 10, 1.0f, {8, 10}}, Row{64, 1, 1.0f, {64, 2}}, Row{64, 30, 1.0f, {64, 24}},
                        Row{400, 10, 2.0f, {160, 10}}, Row{10, 10, 0.25f, {8, 10}}, Row{50, 10, 0.25f, {13, 10}},
                        Row{64, 10, std::nanf(""), {16, 10}}, Row{4294967295u, 10, 1.0f, {160, 10}}}) {
    PrismField field;
    field.slices = row.slices;
    field.per = row.per;
    field.quality = row.quality;
    EXPECT_EQ(core::prism::counts(field), row.counts) << row.slices << " x " << row.quality;
  }
}

TEST(PrismGlitches, GateStepAndDrives) {
  const PrismGlitch glitch;  // quiet [0.35, 0.25], rate 1, amount 0
  struct GateRow {
    float level;
    float gate;
  };
  // The gate opens from 0.35 over a span of 0.25: level 0.475 is half way and gives 0.5, and from
  // 0.6 on it is 1. A NaN level keeps it closed.
  for (const GateRow row : {GateRow{0.0f, 0.0f}, GateRow{0.35f, 0.0f}, GateRow{0.475f, 0.5f}, GateRow{0.6f, 1.0f},
                            GateRow{0.9f, 1.0f}, GateRow{std::nanf(""), 0.0f}})
    EXPECT_NEAR(glitch.gate(row.level), row.gate, 1e-6f) << row.level;
  PrismGlitch narrow;
  narrow.quiet = {0.5f, 0.0f};  // a span below 0.01 counts as 0.01
  // Level 0.505 lies 0.005 into a span of 0.01. Dividing by so small a span enlarges the rounding
  // of the difference, hence the wider tolerance.
  EXPECT_NEAR(narrow.gate(0.505f), 0.5f, 1e-3f);

  struct StepRow {
    float rate;
    float beat;
    float step;
  };
  // The step is the beat times the rate, rounded down, with the rate held to 0.25..1. At 0.5 beat
  // 7.9 gives 3.95, so 3. A rate of 0.1 counts as 0.25: beat 8 gives 2, where 0.1 itself would
  // give 0. A rate of 3 counts as 1.
  for (const StepRow row : {StepRow{1.0f, 7.9f, 7.0f}, StepRow{0.5f, 7.9f, 3.0f}, StepRow{0.25f, 7.9f, 1.0f},
                            StepRow{0.1f, 7.9f, 1.0f}, StepRow{0.1f, 8.0f, 2.0f}, StepRow{3.0f, 7.9f, 7.0f}}) {
    PrismGlitch g;
    g.rate = row.rate;
    EXPECT_EQ(g.step(row.beat), row.step) << row.rate << " at " << row.beat;
  }

  const std::array<float, 4> loud{1.0f, 1.0f, 1.0f, 1.0f};
  EXPECT_EQ(glitch.drives(loud, 1.0f), (std::array<float, 4>{})) << "no amount, no glitch";
  PrismGlitch strong;
  strong.amount = 0.5f;
  strong.bands = {0.5f, 2.0f, 3.0f, -1.0f};
  // Each drive is amount * gain * level * gate, and at level 0.6 the gate is 1. The first is 0.5 *
  // 0.5 * 1 = 0.25, the second 0.5 * 2 * 0.8 = 0.8. The last gain, -1, is held to 0.
  const std::array<float, 4> drives = strong.drives({1.0f, 0.8f, 2.0f, 1.0f}, 0.6f);
  EXPECT_FLOAT_EQ(drives[0], 0.25f);
  EXPECT_FLOAT_EQ(drives[1], 0.8f);
  EXPECT_FLOAT_EQ(drives[2], 1.0f) << "gain held to 2, level to 1";
  EXPECT_FLOAT_EQ(drives[3], 0.0f);
  EXPECT_EQ(strong.drives(loud, 0.3f), (std::array<float, 4>{})) << "closed gate";
}

TEST(TunnelFrames, TheKaleidSidesAreTheLooksUntilItsGainPassesAHalf) {
  FractalTunnel tunnel;
  tunnel.look = 2;
  // At beat 16.75 the kaleid's ease (1.5 beats) is half way: not yet.
  EXPECT_EQ(tunnel_at(tunnel, playing(3), 16.75f).sides_from, 16u);
  EXPECT_EQ(tunnel_at(tunnel, playing(3), 16.75f).sides_to, 16u);
  EXPECT_EQ(tunnel_at(tunnel, playing(3), 16.75f).sides_blend, 0.0f);
  // Another effect leaves the sides to the look, and an override past the last look gives that
  // last look's 12.
  EXPECT_EQ(tunnel_at(tunnel, playing(1), 30.0f).sides_to, 16u);
  EXPECT_EQ(tunnel_at(tunnel, {}, 30.0f, {.look = 9}).sides_to, 12u);
  // The first beat read is 18, after the 1.5-beat ease, so the kaleid is in charge for the whole
  // walk.
  expect_two_beat_steps([&](float beat) {
    const TunnelFrame f = tunnel_at(tunnel, playing(3), beat);
    return std::tuple{f.sides_from, f.sides_to, f.sides_blend};
  });
}

TEST(TunnelFrames, TheTwistIsLimitedByTheSidesAndFourSidesTurnNoRingsBack) {
  FractalTunnel disc;
  disc.look = 2;
  // The more sides, the less twist is allowed: 1.0995574 / 16 is about 0.0687, while four sides
  // allow about 0.275.
  const float limit = 1.0995574f / 16.0f;
  float widest = 0.0f;
  for (float beat = 16.0f; beat < 48.0f; beat += 0.1f) {
    const float twist = tunnel_at(disc, playing(1), beat).twist;
    EXPECT_LE(std::fabs(twist), limit) << beat;
    widest = std::fmax(widest, std::fabs(twist));
  }
  // Equality shows that the limit was really reached. A twist that stayed small would satisfy the
  // loop without testing the limit.
  EXPECT_EQ(widest, limit);

  EXPECT_FLOAT_EQ(tunnel_at(FractalTunnel{}, {}, 5.0f).counter, 0.6f) << "hex, 6 sides";
  FractalTunnel over;
  // A counter above 1 is held to 1.
  over.counter = 3.0f;
  EXPECT_EQ(tunnel_at(over, {}, 5.0f).counter, 1.0f);
  int four_sided = 0;
  for (float beat = 18.0f; beat < 46.0f; beat += 0.5f) {
    const TunnelFrame f = tunnel_at(FractalTunnel{}, playing(3), beat);
    // While the sides blend, the smaller of the two counts decides. Only beats where that count is
    // 4 are checked, including blends to or from a larger count.
    if (std::min(f.sides_from, f.sides_to) != 4u) continue;
    ++four_sided;
    EXPECT_EQ(f.counter, 0.0f) << beat;
    EXPECT_LE(std::fabs(f.twist), 1.0995574f / 4.0f);
  }
  // The loop skips most kinds of beat, so it would pass with nothing checked if the seeded walk
  // never chose four sides.
  EXPECT_GT(four_sided, 0);
}

TEST(TunnelFrames, AReverseSpinsBackAndEndsOnThePlainPhase) {
  const FractalTunnel tunnel;  // spin 0.05
  // 4 * 8 is the effect's length in beats, so the depth is 64 * 0.125 / 6.2832, about 1.273 turns.
  const float depth = 2.0f * (4.0f * 8.0f) * (2.5f * 0.05f) / kTwoPi;
  struct Row {
    float beat;
    float below_plain;
  };
  // The phase falls behind the plain one by half the depth a quarter of the way in and by all of
  // it in the middle: at beat 32 it is 1.6 - 1.273, about 0.327. At beat 48 it is level again, so
  // the spin goes on without a jump, as beat 60 shows.
  for (const Row row : {Row{16.0f, 0.0f}, Row{32.0f, depth}, Row{48.0f, 0.0f}, Row{24.0f, depth / 2.0f},
                        Row{60.0f, 0.0f}}) {
    EXPECT_NEAR(tunnel_at(tunnel, playing(5), row.beat).spin, 0.05f * row.beat - row.below_plain, 2e-5f) << row.beat;
  }
  EXPECT_FLOAT_EQ(tunnel_at(tunnel, {}, 32.0f).spin, 1.6f);
}

TEST(TunnelFrames, AZoomPassesTwoLevelsOverItsSegment) {
  for (std::size_t look = 0; look < 4; ++look) {
    FractalTunnel tunnel;
    tunnel.look = look;
    const float ratio = core::tunnel::kLookShapes[look].ratio;
    EXPECT_EQ(tunnel_at(tunnel, playing(4), 16.0f).zoom, 0.0f);
    // The zoom is a logarithm, so one level is log(ratio) and two levels multiply the scale by the
    // ratio twice. It grows evenly: one level at beat 32, the middle, and two at beat 48.
    EXPECT_NEAR(tunnel_at(tunnel, playing(4), 32.0f).zoom, std::log(ratio), 1e-6f);
    EXPECT_NEAR(tunnel_at(tunnel, playing(4), 48.0f).zoom, 2.0f * std::log(ratio), 1e-6f);
    EXPECT_EQ(tunnel_at(tunnel, {}, 32.0f).zoom, 0.0f);
  }
}

TEST(TunnelFrames, FoldAndScaleMoveOnlyWithTheirEffects) {
  const FractalTunnel tunnel;
  int moved = 0;
  for (float beat = 18.0f; beat < 46.0f; beat += 0.3f) {
    // Effect 6, the depth flip, stands in for "some other effect playing", so fold, scale and
    // twist must keep their resting values exactly.
    const TunnelFrame quiet = tunnel_at(tunnel, playing(6), beat);
    EXPECT_EQ(quiet.fold, 0.45f);
    EXPECT_EQ(quiet.scale, 0.0f);
    EXPECT_EQ(quiet.twist, 0.06f);
    EXPECT_EQ(quiet.depth_flip, 1.0f);
    const TunnelFrame folding = tunnel_at(tunnel, playing(0), beat);
    // The small slack covers the rounding of adding the swing to 0.45 and taking 0.45 away again.
    EXPECT_LE(std::fabs(folding.fold - 0.45f), 0.6f + 1e-6f);
    moved += folding.fold != 0.45f;
    const TunnelFrame scaling = tunnel_at(tunnel, playing(2), beat);
    EXPECT_LE(std::fabs(scaling.scale), 0.22f);
    moved += scaling.scale != 0.0f;
  }
  // There are 94 samples of two effects, so more than 120 movements cannot come from the fold or
  // the scale alone.
  EXPECT_GT(moved, 120);
  EXPECT_FLOAT_EQ(tunnel_at(tunnel, {}, 10.0f).travel, 6.0f);
}

TEST(TunnelFrames, CountsHoldTheQualityAndTheRanges) {
  struct Row {
    std::uint32_t rings;
    std::uint32_t around;
    std::uint32_t folds;
    float quality;
    TunnelCounts counts;
  };
  // Quality, held to 0.25..1, scales the rings and the folds but not `around`. 5 folds at 0.5 give
  // 2.5, rounded up to 3, and 6 at 0.25 give 1.5, so 2. After that the rings are held to 8..160
  // and the folds to 1..6: 10 rings at 0.25 give 8. `around` is held to 12..96.
  for (const Row row : {Row{72, 48, 4, 1.0f, {72, 48, 4}}, Row{72, 48, 4, 0.5f, {36, 48, 2}},
                        Row{72, 48, 0, 1.0f, {72, 48, 1}}, Row{72, 200, 4, 1.0f, {72, 96, 4}},
                        Row{72, 3, 4, 1.0f, {72, 12, 4}}, Row{1000, 48, 20, 1.0f, {160, 48, 6}},
                        Row{72, 48, 4, 0.1f, {18, 48, 1}}, Row{10, 48, 6, 0.25f, {8, 48, 2}},
                        Row{72, 48, 5, 0.5f, {36, 48, 3}}}) {
    FractalTunnel tunnel;
    tunnel.rings = row.rings;
    tunnel.around = row.around;
    tunnel.folds = row.folds;
    tunnel.quality = row.quality;
    EXPECT_EQ(core::tunnel::counts(tunnel), row.counts) << row.rings << " " << row.folds << " " << row.quality;
  }
}

}  // namespace
