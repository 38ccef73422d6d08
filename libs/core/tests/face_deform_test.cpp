// The face pass's deformation: the settings shaped by the music, the
// automatic sweep, and the running face moments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "core/face_deform.hpp"
#include "record_values.hpp"

namespace {

using namespace core::face_fx;
using core::features::MusicFrame;
using core::fx_channels::Channel;
using core::fx_channels::Forced;

using core_test::kNoForced;

// Sets the beat and the bar together, four beats to a bar, so the two clocks cannot disagree. The
// bar keeps its fraction: beat 5 is bar 1.25.
MusicFrame at_beat_with_bass(float beat, float bass = 0.0f) {
  MusicFrame music;
  music.beat = beat;
  music.bar = beat / 4.0f;
  music.bass = bass;
  return music;
}

// An enabled director in channel mode with nothing planned: only fired moments run.
FxDirector fired_only() {
  FxDirector director;
  director.enabled = true;
  director.channels.enabled = true;
  director.channels.list.clear();
  return director;
}

// With the director off the settings come through by themselves. The first five amounts are held
// to 0..1, so -1 becomes 0 and 1.5 becomes 1, while twist keeps its sign.
TEST(FaceDeform, SettingsAloneWithADisabledDirector) {
  const Deform deform{.explode = 0.3f, .extrude = -1.0f, .shatter = 1.5f, .breathe = 2.0f, .ripple = -0.2f,
                      .twist = -0.7f};
  const FaceDeform out = deform_with(deform, FxDirector{}, 1, at_beat_with_bass(5.0f, 0.5f), kNoForced, 0.0f, 0.0f);
  EXPECT_EQ(out.explode, 0.3f);
  EXPECT_EQ(out.extrude, 0.0f);
  EXPECT_EQ(out.shatter, 1.0f);
  EXPECT_EQ(out.breathe, 1.0f);
  EXPECT_EQ(out.ripple, 0.0f);
  EXPECT_EQ(out.twist, -0.7f);
  // The default sweep of 1 is scaled by the bass: at 0.5 it is 0.4 + 0.3 = 0.7, and in silence 0.4
  // would remain.
  EXPECT_FLOAT_EQ(out.sweep, 0.4f + 0.6f * 0.5f);
  EXPECT_EQ(out.high_moment, 0.0f);
  EXPECT_EQ(out.model_off, 0.0f);
  // With no model-off run the direction is 1, not 0.
  EXPECT_EQ(out.model_off_dir, 1.0f);
  EXPECT_FALSE(out.active);
}

TEST(FaceDeform, TheAutomaticSweepRunsInAboutAQuarterOfItsCycles) {
  const Deform deform;
  int running = 0;
  constexpr int kCycles = 400;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    // A cycle is 16 beats, the default 4 sweep bars, so each pass starts exactly on a cycle's
    // first beat.
    const float start = 16.0f * static_cast<float>(cycle);
    const FaceDeform first = deform_with(deform, FxDirector{}, 42, at_beat_with_bass(start), kNoForced, 0.0f, 0.0f);
    if (first.sweep_phase < 0.0f) {
      // A phase of exactly -1 means that no sweep is running, and the direction then goes back to
      // 1.
      EXPECT_EQ(first.sweep_phase, -1.0f);
      EXPECT_EQ(first.sweep_dir, 1.0f);
      continue;
    }
    ++running;
    // Whether a cycle sweeps is settled for the whole cycle: if its first beat does, the later
    // ones must too, with the phase growing evenly, for example 12 / 16 = 0.75.
    for (const float into : {0.0f, 4.0f, 8.0f, 12.0f, 15.5f}) {
      const FaceDeform later =
          deform_with(deform, FxDirector{}, 42, at_beat_with_bass(start + into), kNoForced, 0.0f, 0.0f);
      EXPECT_FLOAT_EQ(later.sweep_phase, into / 16.0f) << cycle;
      EXPECT_EQ(later.sweep_dir, first.sweep_dir) << cycle;  // drawn once per cycle
    }
  }
  // A chance of 0.25 over 400 cycles gives about 100 sweeps. The seed is fixed, so the count is
  // the same on each run, and the margin of 40 leaves room for a different draw.
  EXPECT_GT(running, kCycles / 4 - 40);
  EXPECT_LT(running, kCycles / 4 + 40);
}

TEST(FaceDeform, SweepDirectionFollowsTheSignOrIsDrawnPerCycle) {
  struct Row {
    float sweep_dir;
    std::set<float> wanted;
  };
  // Only the sign of the setting counts, so -2 gives -1 and 0.5 gives 1. Zero leaves the direction
  // to the draw, and 64 cycles must show both.
  for (const Row& row : {Row{-2.0f, {-1.0f}}, Row{0.5f, {1.0f}}, Row{0.0f, {-1.0f, 1.0f}}}) {
    Deform deform;
    deform.sweep_dir = row.sweep_dir;
    // With a chance of 1 each cycle sweeps, so the phase can be checked on all 64 passes.
    deform.sweep_chance = 1.0f;
    std::set<float> seen;
    for (int cycle = 0; cycle < 64; ++cycle) {
      const FaceDeform out = deform_with(
          deform, FxDirector{}, 9, at_beat_with_bass(16.0f * static_cast<float>(cycle) + 3.0f), kNoForced, 0.0f, 0.0f);
      EXPECT_EQ(out.sweep_phase, 3.0f / 16.0f);
      seen.insert(out.sweep_dir);
    }
    EXPECT_EQ(seen, row.wanted) << row.sweep_dir;
  }
  // An exclusive director, or one running channels, has no automatic sweep at all.
  Deform always;
  always.sweep_chance = 1.0f;
  FxDirector exclusive;
  exclusive.enabled = true;
  exclusive.exclusive = true;
  exclusive.moments = {MomentKind::Twist};
  // The chance of 1 set above would make the sweep show in any cycle if either director let it
  // through.
  for (const FxDirector& director : {exclusive, fired_only()})
    for (float beat = 0.0f; beat < 256.0f; beat += 3.0f) {
      const FaceDeform out = deform_with(always, director, 9, at_beat_with_bass(beat), kNoForced, 0.0f, 0.0f);
      EXPECT_EQ(out.sweep_phase, -1.0f) << beat;
      EXPECT_EQ(out.sweep_dir, 1.0f) << beat;
    }
}

TEST(FaceDeform, FiredMomentsPushThePiecesByTheirTable) {
  Forced forced;
  // The fire entry takes hold at beat 10. Beat 11.1 is 1.1 beats later, which is 0.55 of a
  // two-beat moment.
  ASSERT_EQ(forced.apply("fire explode", 10.0f), 1u);
  // At progress 0.55 the moment is at full envelope and full shape.
  const FaceDeform explode = deform_with(Deform{}, fired_only(), 1, at_beat_with_bass(11.1f), forced, 0.0f, 0.0f);
  ASSERT_TRUE(explode.active);
  EXPECT_EQ(explode.explode, 1.0f);
  EXPECT_FLOAT_EQ(explode.extrude, 0.35f);

  // A transition adds 1.2 × envelope × intensity × punch whatever its size.
  for (const char* size : {"0.3", "2"}) {
    Forced fired;
    ASSERT_EQ(fired.apply(std::string("fire transition ") + size, 10.0f), 1u);
    MusicFrame music = at_beat_with_bass(13.2f);
    // A full kick gives the punch factor of 1.15 used in the expected value below.
    music.kick = 1.0f;
    const FaceDeform out = deform_with(Deform{}, fired_only(), 1, music, fired, 0.0f, 0.0f);
    // The expected amount is worked out from the envelope the director reports. Beat 13.2 is on
    // the slope, at about 0.5, so a missing envelope factor would show.
    const float envelope = out.active->picks.at(0).envelope;
    EXPECT_NEAR(envelope, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(out.explode, 1.2f * envelope * 1.15f) << size;
    EXPECT_EQ(out.transition_envelope, envelope);
    EXPECT_EQ(out.transition_amount, 0.0f);  // only the periodic transition fills the record
  }

  struct Row {
    const char* script;
    // A pointer to a member lets one table check a different output field in each row.
    float FaceDeform::* amount;
    float want;
  };
  // Size 1 at beat 11.1: strength 1, shape 1; phrase 0 counts as a multiple of 8.
  for (const Row& row : {Row{"fire implode", &FaceDeform::explode, -0.35f},
                         Row{"fire extrude", &FaceDeform::extrude, 1.0f},
                         Row{"fire deconstruct", &FaceDeform::shatter, 0.85f},
                         Row{"fire ripple", &FaceDeform::ripple, 0.04f},
                         Row{"fire twist", &FaceDeform::twist, 0.25f},
                         Row{"fire breathe", &FaceDeform::breathe, 0.025f},
                         Row{"fire sweep", &FaceDeform::sweep_dir, -1.0f},
                         Row{"fire sweep", &FaceDeform::sweep_phase, 0.55f},
                         Row{"fire sweep", &FaceDeform::sweep, 0.6f},
                         Row{"fire grid", &FaceDeform::explode, 0.0f}}) {
    Forced fired;
    ASSERT_EQ(fired.apply(row.script, 10.0f), 1u);
    // The sweep setting is zero here, so the 0.6 in the sweep row comes from the moment alone. The
    // grid row shows a moment that does not move the pieces.
    const FaceDeform out =
        deform_with(Deform{.sweep = 0.0f}, fired_only(), 1, at_beat_with_bass(11.1f), fired, 0.0f, 0.0f);
    EXPECT_NEAR(out.*row.amount, row.want, 1e-6f) << row.script;
  }
  MusicFrame high = at_beat_with_bass(11.1f);
  high.high = 0.5f;
  // The same explode entry is used again: at full envelope high_moment equals the music's high of
  // 0.5.
  EXPECT_FLOAT_EQ(deform_with(Deform{}, fired_only(), 1, high, forced, 0.0f, 0.0f).high_moment, 0.5f);
}

TEST(FaceDeform, TheModelOffChannelGivesItsLevelAndARunDirection) {
  FxDirector director;
  director.enabled = true;
  // The channel list keeps its defaults here, unlike in fired_only(), so the model-off channel is
  // planned and can be looked up below.
  director.channels.enabled = true;
  std::set<float> directions;
  for (float beat = 0.0f; beat < 8192.0f; beat += 2.0f) {
    const FaceDeform out = deform_with(Deform{}, director, 3, at_beat_with_bass(beat), kNoForced, 0.0f, 0.0f);
    const auto* off = out.active->channel(Channel::ModelOff);
    if (off->level > 0.0f) {
      EXPECT_EQ(out.model_off, std::fmin(1.0f, off->level));
      // The direction goes by the run's index, even for 1 and odd for -1, so it stays the same
      // from the start of a run to its end.
      EXPECT_EQ(out.model_off_dir, off->index % 2 == 0 ? 1.0f : -1.0f) << beat;
      directions.insert(out.model_off_dir);
    } else {
      EXPECT_EQ(out.model_off, 0.0f);
      EXPECT_EQ(out.model_off_dir, 1.0f);
    }
  }
  // Without this the loop could pass with no run at all, because its idle branch would hold on
  // each beat.
  EXPECT_EQ(directions, (std::set<float>{-1.0f, 1.0f}));  // runs 0 and 1 both seen
}

}  // namespace
