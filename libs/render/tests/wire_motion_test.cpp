// The head motion of a face: look wander, gaze, kick and beat nods, moves,
// the rest pose and the limits, each from a face look and a music frame.
#include <cmath>

#include <gtest/gtest.h>

#include "render/detail/wire/motion.hpp"
#include "small_values.hpp"

namespace {

namespace wire = render::wire;
using core::features::MusicFrame;
using core::scene::FaceLook;

using render_test::kDegrees;

// A face that holds still: no wander, gaze, nods, sway or moves.
FaceLook still_face() {
  // Each test changes only the fields it measures and relies on the defaults for the rest. With no
  // jitter and a downbeat factor of 1, beats 8 and 9 nod equally deep, as the beat nod test
  // expects.
  FaceLook face;
  face.nod_jitter = 0.0f;
  face.nod_downbeat = 1.0f;
  return face;
}

// Beat and time must agree, so the time is derived from the beat: beat 9 at 200 bpm is 9 * 60 /
// 200 = 2.7 s. The kick gate stays at its default, and the kick tests set it themselves.
MusicFrame at_beat(float beat, float bpm) {
  MusicFrame frame;
  frame.tempo_bpm = bpm;
  frame.beat = beat;
  frame.time_s = beat * 60.0f / bpm;
  frame.kick_strength.fill(1.0f);
  return frame;
}

struct Degrees {
  float yaw, pitch, roll, push;
};
// The three angles are turned into degrees; push is not an angle and passes through unscaled.
Degrees pose_of(const FaceLook& face, const MusicFrame& frame) {
  const auto pose = wire::head_pose(face, frame);
  return {pose.yaw * kDegrees, pose.pitch * kDegrees, pose.roll * kDegrees, pose.push};
}

TEST(WireGaze, WithoutLookTheBaseAnglesExactly) {
  FaceLook face = still_face();
  face.head_yaw = 12.5f;
  face.head_pitch = -3.25f;
  for (float t : {0.0f, 7.3f, 1000.0f}) {
    // Compared exactly: without look, nothing may be added to the base angles at any time, not
    // even a rounding error.
    EXPECT_EQ(wire::wire_decay(face, t), (std::array<float, 2>{12.5f, -3.25f}));
  }
  face.look = 10.0f;
  const auto wandering = wire::wire_decay(face, 7.3f);
  EXPECT_NE(wandering, (std::array<float, 2>{12.5f, -3.25f}));
  EXPECT_EQ(wire::wire_decay(face, 7.3f), wandering) << "a pure function of time";
}

TEST(WireGaze, ListedTargets) {
  FaceLook face = still_face();
  EXPECT_EQ(wire::wire_wave(face, 3.0f, 120.0f), (std::array<float, 2>{0.0f, 0.0f}));
  const auto quiet = pose_of(face, at_beat(5.0f, 120.0f));
  EXPECT_EQ(quiet.yaw, 0.0f);
  EXPECT_EQ(quiet.pitch, 0.0f);

  // A single target leaves nothing to turn to, so the gaze is the same at every time. Only a yaw
  // is listed, yet the pitch is set too.
  face.gaze_targets = {-20.0f};
  for (float t : {0.0f, 1.7f, 9.9f, 64.0f}) {
    const auto gaze = wire::wire_wave(face, t, 120.0f);
    EXPECT_FLOAT_EQ(gaze[0], -20.0f) << t;
    EXPECT_FLOAT_EQ(gaze[1], 1.6f) << t;
  }
  face.gaze_targets = {-20.0f, 20.0f};
  bool saw_both = false;
  for (float t = 0.0f; t < 120.0f; t += 0.5f) {
    const float yaw = wire::wire_wave(face, t, 120.0f)[0];
    // The targets are 40 degrees apart, so 5 % is 2 degrees and the yaw may reach 22 on either
    // side.
    EXPECT_LE(std::abs(yaw), 20.0f + 40.0f * 0.05f) << "the turn overshoots by at most 5 %, at " << t;
    // The bound above would also hold for a gaze that never turned; a yaw past 19 shows that the
    // second target was reached.
    saw_both = saw_both || yaw > 19.0f;
  }
  EXPECT_TRUE(saw_both);
}

TEST(WireGaze, RandomGazeStaysNearItsRange) {
  FaceLook face = still_face();
  face.gaze_range = std::array<float, 2>{10.0f, 30.0f};
  for (float t = 0.0f; t < 60.0f; t += 0.25f) {
    const auto gaze = wire::wire_motion(face, t, 120.0f);
    // The range 10 to 30 has its middle at 20 and a half width of 10. The factor 1.7 lets the yaw
    // run past the range by 7 degrees, from 3 to 37.
    EXPECT_GE(gaze[0], 20.0f - 10.0f * 1.7f) << t;
    EXPECT_LE(gaze[0], 20.0f + 10.0f * 1.7f) << t;
  }
}

// Kick nods at 200 bpm: a nod rate of 2 a second nods every other beat, 4 on every beat.
TEST(WireNods, KickNodStride) {
  struct Case {
    float rate;
    bool odd_beats_nod;
  };
  // At 200 bpm there are 3.33 beats a second. A limit of 2 is below that, so beat 8 nods and beat
  // 9 is skipped; a limit of 4 is above it, so both nod.
  for (const Case& c : {Case{2.0f, false}, Case{4.0f, true}}) {
    FaceLook face = still_face();
    face.nod_on_kicks = true;
    face.nod_amount = 10.0f;
    face.nod_max_rate = c.rate;
    for (float beat : {8.0f, 9.0f}) {
      MusicFrame frame = at_beat(beat, 200.0f);
      frame.kick_nod_gate = 1.0f;
      const auto pose = pose_of(face, frame);
      // A nod pitches towards negative angles, so with an amount of 10 anything below -9 counts as
      // a nearly full nod.
      const bool nods = pose.pitch < -9.0f;
      EXPECT_EQ(nods, beat == 8.0f || c.odd_beats_nod) << c.rate << " beat " << beat << " pitch " << pose.pitch;
      if (nods) {
        EXPECT_NEAR(pose.push, 0.004f, 1e-6f);
      }
    }
  }
}

TEST(WireNods, AGateAtOrBelowTheThreshold) {
  // 0.3 is the threshold itself and has to behave like a closed gate.
  for (float gate : {0.0f, 0.3f}) {
    FaceLook face = still_face();
    face.nod_on_kicks = true;
    face.nod_amount = 6.0f;
    MusicFrame frame = at_beat(8.0f, 120.0f);
    frame.kick_nod_gate = gate;
    face.nod_dir = core::scene::NodDir::Down;
    const auto down = pose_of(face, frame);
    EXPECT_EQ(down.pitch, 0.0f) << gate;
    EXPECT_EQ(down.push, 0.0f) << gate;
    face.nod_dir = core::scene::NodDir::Up;
    const auto up = pose_of(face, frame);
    // With Up the gate works the other way round: while it is closed the head holds the full nod
    // of 6 degrees, along with the push. With Down the same gate leaves the head at rest.
    EXPECT_NEAR(up.pitch, -6.0f, 1e-4f) << gate;
    EXPECT_NEAR(up.push, 0.004f, 1e-7f) << gate;
    EXPECT_EQ(up.roll, 0.0f) << gate;
  }
}

TEST(WireNods, BeatNodsRollByParity) {
  // Both settings of nod_roll expect the same half degree, with the sign taken from the beat:
  // positive on the even beat 8, negative on the odd beat 9.
  for (float nod_roll : {0.0f, 5.0f}) {
    FaceLook face = still_face();
    face.nod_amount = 1.0f;
    face.nod_roll = nod_roll;
    for (float beat : {8.0f, 9.0f}) {
      const auto pose = pose_of(face, at_beat(beat, 120.0f));
      EXPECT_NEAR(pose.roll, beat == 8.0f ? 0.5f : -0.5f, 0.01f) << beat;
      EXPECT_NEAR(pose.pitch, -1.0f, 0.01f) << beat;
    }
  }
}

// The entries of a comma list take turns by beat. "up," has two, the second empty: beat 1 picks
// the empty one and leaves the nod of -2, beat 2 picks "up" and gives 6 - 2 = 4. Pieces joined by
// "+" act together, so "up + left" moves yaw and pitch at once. Left is positive yaw and right
// negative.
TEST(WireMoves, EntriesPiecesAndEmptyMoves) {
  struct Case {
    const char* moves;
    float beat;
    float yaw, pitch;
  };
  // nod 2 dips the pitch on every move beat; move_amount 6; beats 1, 2 and 5 carry no accent.
  for (const Case& c : std::vector<Case>{{"  \t ", 1.0f, 0.0f, -2.0f},
                                         {"up + left", 1.0f, 6.0f, 4.0f},
                                         {"up,", 1.0f, 0.0f, -2.0f},
                                         {"up,", 2.0f, 0.0f, 4.0f},
                                         {"right", 5.0f, -6.0f, -2.0f},
                                         {"shake", 1.0f, 0.0f, -2.0f}}) {
    FaceLook face = still_face();
    face.nod = 2.0f;
    face.moves = c.moves;
    const auto pose = pose_of(face, at_beat(c.beat, 120.0f));
    EXPECT_NEAR(pose.yaw, c.yaw, 1e-4f) << c.moves << " beat " << c.beat;
    EXPECT_NEAR(pose.pitch, c.pitch, 1e-4f) << c.moves << " beat " << c.beat;
  }
}

TEST(WireLimits, YawPitchAndRollAreClamped) {
  FaceLook face = still_face();
  // The face's own limit is set far too wide on purpose: yaw must still stop at 180 degrees.
  face.yaw_limit = 500.0f;
  face.head_yaw = 300.0f;
  face.head_pitch = 90.0f;
  face.moves = "tilt_l";
  face.move_amount = 100.0f;
  const auto awake = pose_of(face, at_beat(1.0f, 120.0f));
  EXPECT_NEAR(awake.yaw, 180.0f, 1e-3f);
  EXPECT_NEAR(awake.pitch, 20.0f, 1e-3f);
  EXPECT_NEAR(awake.roll, 20.0f, 1e-3f);

  // Both optionals have to be filled before the rest state can take effect on the pose.
  face.quiet = core::face_quiet::FaceQuiet{};
  face.quiet->rest = core::face_quiet::Rest{};
  face.rest.state = {1.0f, 0.0f, core::face_quiet::RestPose::Straight};
  const auto resting = pose_of(face, at_beat(1.0f, 120.0f));
  EXPECT_NEAR(resting.pitch, 30.0f, 1e-3f) << "a full rest allows 30 degrees";
  EXPECT_EQ(resting.push, 0.0f);
  // The wider limit holds downwards as well.
  face.head_pitch = -90.0f;
  EXPECT_NEAR(pose_of(face, at_beat(1.0f, 120.0f)).pitch, -30.0f, 1e-3f);
}

TEST(WireRest, HatDownPitchesTheRestingHead) {
  FaceLook face = still_face();
  face.quiet = core::face_quiet::FaceQuiet{};
  face.quiet->rest = core::face_quiet::Rest{};
  face.quiet->rest->breath = {14.0f, 0.0f, 0.0f, 0.0f, 0.08f};
  face.rest.state = {1.0f, 3.0f, core::face_quiet::RestPose::HatDown};
  // head_pitch is not set here, so the -18 comes from the resting pose; switching to Straight
  // below takes it back to 0.
  EXPECT_NEAR(pose_of(face, at_beat(1.0f, 120.0f)).pitch, -18.0f, 1e-3f);
  face.rest.state.pose = core::face_quiet::RestPose::Straight;
  EXPECT_NEAR(pose_of(face, at_beat(1.0f, 120.0f)).pitch, 0.0f, 1e-3f);
  // With an amount of 0 the rest settings are still present but must not widen the limit: 25 would
  // fit within the 30 degrees of a full rest, yet it is cut to 20.
  face.rest.state.amount = 0.0f;
  face.head_pitch = 25.0f;
  EXPECT_NEAR(pose_of(face, at_beat(1.0f, 120.0f)).pitch, 20.0f, 1e-3f) << "awake: 20 degrees at most";
}

TEST(SwayNoise, BoundedAndSeeded) {
  for (float tau = 0.0f; tau < 20.0f; tau += 0.37f) {
    const auto [yaw, pitch, roll] = wire::sway_noise(3, 0.5f, tau);
    // (1 + 0.5 + 1/3) / 1.83 at most.
    EXPECT_LE(std::abs(yaw), 1.002f);
    // Pitch and roll share the bound of yaw, scaled by 0.6 and 0.4.
    EXPECT_LE(std::abs(pitch), 0.6f * 1.002f);
    EXPECT_LE(std::abs(roll), 0.4f * 1.002f);
  }
  // Only the first argument differs, so it alone must change the noise; one differing component is
  // enough.
  EXPECT_NE(wire::sway_noise(0, 0.5f, 2.0f), wire::sway_noise(1, 0.5f, 2.0f));
}

}  // namespace
