// The quiet gate stepped frame by frame over a fake music frame with explicit
// frame times.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/quiet_gate.hpp"

namespace {

using core::face_quiet::FaceQuiet;
using core::face_quiet::QuietGate;
using core::face_quiet::Rest;
using core::face_quiet::RestPose;
using core::face_quiet::RestState;
using core::features::MusicFrame;

// A gate is stepped with made-up music frames and fixed frame times, and its fields are compared
// after each stretch. Every step gets the settings record, the music, the force flag and the time.
// Quiet music gathers seconds until the hold is reached, the amount then fades towards 1, and loud
// music sends it back towards 0. The mask, the light and the reported pose are worked out from the
// gate's state on request, so a test may change the record between questions without another step.
MusicFrame silence(float tempo_bpm = 120.0f) { return MusicFrame{.tempo_bpm = tempo_bpm}; }

// All three levels lie above the ones that a later test shows to keep the face awake one at a
// time.
MusicFrame loud() { return MusicFrame{.tempo_bpm = 120.0f, .energy = 0.8f, .kick = 0.9f, .air = 0.6f}; }

// Switched on, with the rest default and the shortest fade: a whole fade takes two steps of 0.25 s.
FaceQuiet resting_face() {
  FaceQuiet quiet;
  quiet.enabled = true;
  quiet.fade_s = 0.5f;
  quiet.rest = Rest{};
  return quiet;
}

class QuietGateTest : public ::testing::Test {
 protected:
  // The default step of 0.25 s is also the longest the gate accepts, and sums of it are exact in
  // binary, which is why the tests can compare floats for equality.
  void steps(int count, const FaceQuiet& quiet, const MusicFrame& music, bool force = false, float dt = 0.25f) {
    for (int i = 0; i < count; ++i) gate.step(quiet, music, force, dt);
  }

  // Rests once from fully awake, by force, and wakes fully again: the pose that rest took.
  RestPose one_rest(const FaceQuiet& quiet) {
    // A new pose is drawn only when a rest starts from 0, so a gate still fading would repeat the
    // last one.
    EXPECT_EQ(gate.amount, 0.0f);
    steps(1, quiet, silence(), true);
    const RestPose pose = gate.rest_now(quiet).pose;
    // One forced step brings the amount to 0.5; the loud steps take it back to 0, ready for the
    // next call.
    steps(2, quiet, loud());
    return pose;
  }

  // Each test starts with a fresh gate, but loops inside a test have to reset it themselves.
  QuietGate gate;
};

TEST_F(QuietGateTest, SwitchedOffRecordKeepsTheGateAtZero) {
  const FaceQuiet off;
  // Starts from a gate with every field set, so that the step has something to clear; force is on
  // and must not matter either.
  gate = QuietGate{3, 1.0f, 0.5f, 2.0f};
  steps(1, off, silence(), true);
  EXPECT_EQ(gate, QuietGate{});
  steps(40, off, silence(), true);
  EXPECT_EQ(gate, QuietGate{});
  EXPECT_EQ(gate.mask(), 1.0f);
  EXPECT_EQ(gate.light(off), 1.0f);
  EXPECT_EQ(gate.rest_now(off), RestState{});
}

TEST_F(QuietGateTest, HoldOfZeroOrLessRestsAtOnceWhateverTheMusic) {
  // With no hold to wait for, loud music does not prevent the rest: a single step already fades to
  // 0.5.
  for (const float hold : {0.0f, -2.0f}) {
    FaceQuiet quiet = resting_face();
    quiet.hold_beats = hold;
    gate = QuietGate{};
    steps(1, quiet, loud());
    EXPECT_EQ(gate.rests, 1u) << hold;
    EXPECT_EQ(gate.quiet_s, 0.0f) << hold;  // loud music clears the quiet
    EXPECT_EQ(gate.amount, 0.5f) << hold;
  }
}

TEST_F(QuietGateTest, QuietMusicRestsAfterTheHold) {
  FaceQuiet quiet = resting_face();  // 8 beats
  struct Row {
    float tempo_bpm;
    int steps_of_hold;  // of 0.25 s
  };
  // Without a tempo (1 beat per minute or less) a beat lasts 0.5 s: the hold is 4 s.
  for (const Row row : {Row{0.0f, 16}, Row{1.0f, 16}, Row{std::nanf(""), 16}, Row{60.0f, 32}, Row{240.0f, 8}}) {
    gate = QuietGate{};
    // One step short of the hold nothing has moved yet; the next step both reaches the hold and
    // makes the first half of the fade.
    steps(row.steps_of_hold - 1, quiet, silence(row.tempo_bpm));
    EXPECT_EQ(gate.amount, 0.0f) << row.tempo_bpm;
    EXPECT_EQ(gate.rests, 0u) << row.tempo_bpm;
    steps(1, quiet, silence(row.tempo_bpm));
    EXPECT_EQ(gate.amount, 0.5f) << row.tempo_bpm;
    EXPECT_EQ(gate.rests, 1u) << row.tempo_bpm;
  }
  // Each threshold alone keeps the face awake; a value that is not a number is quiet.
  for (const MusicFrame& music : {MusicFrame{.energy = 0.12f}, MusicFrame{.kick = 0.5f}, MusicFrame{.air = 0.5f}}) {
    gate = QuietGate{};
    // These 100 steps cover 25 s, far beyond the hold, and the quiet never starts to gather.
    steps(100, quiet, music);
    EXPECT_EQ(gate.amount, 0.0f);
    EXPECT_EQ(gate.quiet_s, 0.0f);
  }
  const float nan = std::nanf("");
  gate = QuietGate{};
  steps(16, quiet, MusicFrame{.energy = nan, .kick = nan, .air = nan});
  EXPECT_EQ(gate.quiet_s, 4.0f);
}

TEST_F(QuietGateTest, FrameTimeIsLimitedToAQuarterSecond) {
  const FaceQuiet quiet = resting_face();
  struct Row {
    float dt;
    float advance;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Too long a frame is cut to 0.25 s, but an infinite one counts as no time at all, like a
  // negative one or NaN.
  for (const Row row : {Row{1.0f, 0.25f}, Row{0.1f, 0.1f}, Row{-1.0f, 0.0f}, Row{std::nanf(""), 0.0f},
                        Row{inf, 0.0f}, Row{-inf, 0.0f}}) {
    gate = QuietGate{};
    gate.step(quiet, silence(), false, row.dt);
    EXPECT_EQ(gate.clock_s, row.advance) << row.dt;
    EXPECT_EQ(gate.quiet_s, row.advance) << row.dt;
  }
}

TEST_F(QuietGateTest, FadeIsLinearAndNeverShorterThanHalfASecond) {
  // Fades of 0.1, -3 and NaN all behave as 0.5 s: one step adds 0.25 / 0.5 = 0.5. The five extra
  // steps show that the amount stops at 1.
  for (const float fade : {0.1f, 0.5f, -3.0f, std::nanf("")}) {
    FaceQuiet quiet = resting_face();
    quiet.fade_s = fade;
    gate = QuietGate{};
    steps(1, quiet, silence(), true);
    EXPECT_EQ(gate.amount, 0.5f) << fade;
    steps(5, quiet, silence(), true);
    EXPECT_EQ(gate.amount, 1.0f) << fade;
  }
  FaceQuiet slow = resting_face();
  slow.fade_s = 2.0f;
  gate = QuietGate{};
  steps(3, slow, silence(), true);
  // Three steps of 0.25 s over a 2 s fade give 0.375, and one step back takes off 0.125.
  EXPECT_EQ(gate.amount, 0.375f);
  steps(1, slow, loud());  // the music returns: the target falls at once
  EXPECT_EQ(gate.amount, 0.25f);
}

TEST_F(QuietGateTest, ForceRestsWhileLoudAndTheQuietKeepsGrowing) {
  const FaceQuiet quiet = resting_face();
  steps(3, quiet, loud(), true);
  EXPECT_EQ(gate.amount, 1.0f);
  // Forced steps add to the quiet even under loud music, 3 times 0.25 s, whereas loud music
  // without force clears it.
  EXPECT_EQ(gate.quiet_s, 0.75f);
  EXPECT_EQ(gate.clock_s, 0.75f);
  EXPECT_EQ(gate.rests, 1u);
  EXPECT_EQ(gate.mask(), 0.0f);
  EXPECT_EQ(gate.light(quiet), 0.5f);
}

TEST_F(QuietGateTest, MaskAndLightFollowTheAmountWithOrWithoutARest) {
  FaceQuiet quiet = resting_face();
  quiet.rest.reset();
  quiet.lights = 0.2f;
  steps(1, quiet, silence(), true);
  EXPECT_EQ(gate.amount, 0.5f);
  // smoothstep(0.5) is 0.25 * (3 - 1) = 0.5.
  EXPECT_EQ(gate.mask(), 0.5f);      // 1 - smoothstep(0.5)
  EXPECT_EQ(gate.light(quiet), 0.6f);  // 1 - 0.8 * smoothstep(0.5)
  // Without a rest the face dims but reports no pose.
  EXPECT_EQ(gate.rest_now(quiet), RestState{});
  quiet.rest = Rest{};
  quiet.rest->poses = {RestPose::HatDown};
  EXPECT_EQ(gate.rest_now(quiet), (RestState{0.5f, 0.25f, RestPose::HatDown}));
  // Lights beyond 0..1 are limited.
  quiet.lights = 2.0f;
  // A limit of 1 leaves the light undimmed, and -1 counts as 0, which gives 1 - 0.5.
  EXPECT_EQ(gate.light(quiet), 1.0f);
  quiet.lights = -1.0f;
  EXPECT_EQ(gate.light(quiet), 0.5f);
}

TEST_F(QuietGateTest, EachRestFromAwakeDrawsTheNextPose) {
  const FaceQuiet quiet = resting_face();
  std::vector<RestPose> poses;
  for (int i = 0; i < 4; ++i) poses.push_back(one_rest(quiet));
  // The draws may repeat a pose, so the sequence is fixed by the seed and the number of the rest,
  // not by alternation.
  EXPECT_EQ(poses, (std::vector<RestPose>{RestPose::Straight, RestPose::Straight, RestPose::HatDown,
                                          RestPose::HatDown}));
  EXPECT_EQ(gate.rests, 4u);
  // The seed changes the draw.
  FaceQuiet seeded = quiet;
  seeded.rest->seed = 1;
  // Both questions now concern the same rest, so only the seed can make the poses differ.
  gate.rests = 1;
  EXPECT_NE(gate.rest_now(seeded).pose, gate.rest_now(quiet).pose);
}

TEST_F(QuietGateTest, ARestThatRestartsWhileFadingKeepsItsPose) {
  const FaceQuiet quiet = resting_face();
  steps(2, quiet, silence(), true);
  const RestState rested = gate.rest_now(quiet);
  steps(1, quiet, loud());  // halfway back
  EXPECT_EQ(gate.amount, 0.5f);
  steps(1, quiet, silence(), true);
  // The amount fell to 0.5 but never to 0, so this is still the first rest and the count that
  // picks the pose has not moved.
  EXPECT_EQ(gate.rests, 1u);
  EXPECT_EQ(gate.rest_now(quiet).pose, rested.pose);
}

TEST_F(QuietGateTest, AnEmptyOrSinglePoseListAlwaysRestsTheSame) {
  FaceQuiet quiet = resting_face();
  for (const auto& [poses, want] : std::vector<std::pair<std::vector<RestPose>, RestPose>>{
           {{}, RestPose::Straight}, {{RestPose::HatDown}, RestPose::HatDown}}) {
    // With no poses to choose from, the rest falls back to Straight.
    quiet.rest->poses = poses;
    gate = QuietGate{};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(one_rest(quiet), want) << i;
  }
}

}  // namespace
