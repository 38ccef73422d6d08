// The camera rig's modes and cut moves.
#include "core/rig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using core::rig::pose;
using core::rig::shot;
using core::rig::shot_pose;
using core::scene::Shot;
using core::scene::Camera;
using core::scene::CameraMode;

// The target's three components differ, so an axis mix-up shows in the pose. The other fields keep
// their defaults, and the expected numbers below rest on them: a distance of 10 and an orbit speed
// of 0.15 radians a second.
Camera camera_in(CameraMode mode) {
  Camera camera;
  camera.mode = mode;
  camera.target = {1.0f, 2.0f, 3.0f};
  return camera;
}

TEST(RigPitch, IsHeldWithinEightyDegrees) {
  struct Row {
    float pitch;
    float want;
  };
  // The last two rows lie past the limit, where an unheld tangent would change sign: tan(100°) is
  // about -5.67, while the held value is tan(80°), about 5.67. The factor 0.017453292 turns
  // degrees into radians.
  for (const Row& row : {Row{0.0f, 0.0f}, Row{45.0f, 1.0f}, Row{100.0f, std::tan(80.0f * 0.017453292f)},
                         Row{-100.0f, -std::tan(80.0f * 0.017453292f)}}) {
    Camera camera;
    camera.pitch = row.pitch;
    EXPECT_NEAR(core::rig::pitch_tan(camera), row.want, 1e-5f) << row.pitch;
  }
}

TEST(RigPose, FixedModesFrameTheTarget) {
  // Key 7, time 3 and beat 5 leave no trace in a static pose: the camera stands at the target plus
  // (0, 2, 10), here (1, 4, 13).
  const auto still = pose(camera_in(CameraMode::Static), 7, 3.0f, 5.0f);
  EXPECT_EQ(still.position, (std::array<float, 3>{1.0f, 4.0f, 13.0f}));
  EXPECT_EQ(still.target, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));

  // Without `move_beats` the orbit runs on time: 2 s at 0.15 radians a second is 0.3 radians,
  // measured from the +z axis, so x takes the sine and z the cosine.
  const auto orbit = pose(camera_in(CameraMode::Orbit), 7, 2.0f, 0.0f);
  EXPECT_NEAR(orbit.position[0], 1.0f + std::sin(0.3f) * 10.0f, 1e-5f);
  EXPECT_NEAR(orbit.position[2], 3.0f + std::cos(0.3f) * 10.0f, 1e-5f);
}

TEST(RigPose, CutMovesArePureAndContinuousAcrossCuts) {
  for (const CameraMode mode : {CameraMode::Crane, CameraMode::Dolly, CameraMode::Handheld, CameraMode::Orbit}) {
    Camera camera = camera_in(mode);
    camera.move_beats = 4.0f;
    camera.ease = core::scene::Ease::Linear;
    // With `move_beats` at 4, beat 8 is a cut, and 7.9999 is the last moment of the move before
    // it. The two positions may differ by that sliver of travel, hence the tolerance of 1e-2; a
    // jump at the cut would exceed it.
    const auto before = pose(camera, 99, 1.0f, 7.9999f);
    const auto at_cut = pose(camera, 99, 1.0f, 8.0f);
    EXPECT_EQ(pose(camera, 99, 1.0f, 8.0f), at_cut);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(before.position[i], at_cut.position[i], 1e-2f) << static_cast<int>(mode);
    // Beat 6 is halfway through the move of beats 4 to 8. Another key has to give another pose
    // there, in each of the four modes.
    EXPECT_NE(pose(camera, 100, 1.0f, 6.0f), pose(camera, 99, 1.0f, 6.0f)) << static_cast<int>(mode);
  }
}

TEST(RigPose, FlyPushesOnEachBeat) {
  Camera camera = camera_in(CameraMode::Fly);
  camera.push = 1.0f;
  camera.forward = 0.5f;
  struct Row {
    float beat;
    float run;
  };
  // The run is `forward` times the beat, plus one `push` for each beat begun after beat 0, the
  // newest one eased in over 0.3 beat. At 2.3 that is 0.5 * 2.3 + 3 = 4.15, at 2.9 it is 1.45 + 3
  // = 4.45. A beat before 0 gives no run.
  for (const Row& row : {Row{0.0f, 0.0f}, Row{2.0f, 3.0f}, Row{2.3f, 4.15f}, Row{2.9f, 4.45f}, Row{-1.0f, 0.0f}}) {
    const auto flying = pose(camera, 1, 0.0f, row.beat);
    EXPECT_NEAR(flying.position[2], 3.0f - row.run, 1e-4f) << row.beat;
    // The look-at point keeps 10 units ahead on -z and moves with the camera, so the view
    // direction stays the same while flying.
    EXPECT_NEAR(flying.target[2], 3.0f - row.run - 10.0f, 1e-4f) << row.beat;
  }
}

float length(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

TEST(RigPose, TheModesEdgeCases) {
  Camera still = camera_in(CameraMode::Static);
  still.target = {0.0f, 1.0f, 0.0f};
  EXPECT_EQ(pose(still, 1, 0.0f, 0.0f), (core::rig::CameraPose{{0.0f, 3.0f, 10.0f}, {0.0f, 1.0f, 0.0f}}));

  // Continuous orbit: once round in 2π / 0.15 s, always at the camera distance.
  const Camera orbit = camera_in(CameraMode::Orbit);
  // A full turn takes about 41.9 s. The centre of the circle is the target raised by 2, as the
  // camera keeps that height. A quarter turn puts x at 1 + 10 = 11, a full one brings z back to 3
  // + 10 = 13.
  const float period = 2.0f * std::numbers::pi_v<float> / 0.15f;
  for (const float t : {0.0f, period / 4.0f, period / 2.0f, period}) {
    const auto at = pose(orbit, 1, t, 0.0f);
    EXPECT_NEAR(length(at.position, {1.0f, 4.0f, 3.0f}), 10.0f, 1e-3f) << t;
  }
  EXPECT_NEAR(pose(orbit, 1, period, 0.0f).position[2], 13.0f, 1e-3f);
  EXPECT_NEAR(pose(orbit, 1, period / 4.0f, 0.0f).position[0], 11.0f, 1e-3f);

  // Cut orbit on 8 beats: speed x 4 radians a cut, halfway at the middle of a
  // smooth cut, the same wobble however often it is asked.
  Camera cut = camera_in(CameraMode::Orbit);
  cut.move_beats = 8.0f;
  // Recovers the orbit angle from the offsets, sine part first. The ratio of the two does not
  // depend on the radius, so a wobble in distance cannot disturb the angles checked below.
  auto angle = [&](float beat) {
    const auto at = pose(cut, 11, 0.0f, beat);
    return std::atan2(at.position[0] - 1.0f, at.position[2] - 3.0f);
  };
  EXPECT_NEAR(angle(0.0f), 0.0f, 1e-5f);
  EXPECT_NEAR(angle(8.0f), 0.6f, 1e-5f);
  EXPECT_NEAR(angle(4.0f), 0.3f, 1e-5f);
  EXPECT_NEAR(angle(16.0f), 1.2f, 1e-5f);
  // Beat 1 is an eighth of the cut, where a linear move would have reached 0.6 / 8 = 0.075, which
  // is the bound used here.
  EXPECT_LT(angle(1.0f), 0.3f * 0.25f);  // eased in
  const auto wobbled = pose(cut, 11, 0.0f, 13.0f);
  EXPECT_NE(length(wobbled.position, {1.0f, 2.0f + 2.0f, 3.0f}), 10.0f);
  // The result is dropped on purpose: a call with another key, time and beat sits between two
  // equal ones, so state kept from call to call would show in the next line.
  pose(cut, 12, 5.0f, 99.0f);
  EXPECT_EQ(pose(cut, 11, 0.0f, 13.0f), wobbled);
  EXPECT_EQ(pose(cut, 11, 123.0f, 13.0f), wobbled);  // cut mode reads the beat only

  // Fly with push 1: a unit at each beat, eased out over its first 0.3.
  Camera fly = camera_in(CameraMode::Fly);
  fly.push = 1.0f;
  struct Row {
    float beat;
    float moved;
  };
  // The ease is 1 − 2^(−10x) divided by its value at x = 1, so that it ends on exactly 1. Beat
  // 1.15 is x = 0.5 of the second push: 0.96875 / 0.9990234375, about 0.9697, on top of the first
  // whole unit.
  const std::vector<Row> rows{{0.0f, 0.0f}, {0.3f, 1.0f},  {1.0f, 1.0f},
                              {1.3f, 2.0f}, {1.15f, 1.0f + 0.96875f / 0.9990234375f}};  // halfway: 1 − 2^−5
  for (const Row& row : rows)
    EXPECT_NEAR(3.0f - pose(fly, 1, 0.0f, row.beat).position[2], row.moved, 1e-5f) << row.beat;
}

TEST(RigShot, ThePlayingShotAndItsProgress) {
  Camera camera;
  EXPECT_EQ(shot(camera, 10.0f), std::nullopt);

  Shot two_bars;
  two_bars.bars = 2.0f;
  Shot fallback;
  fallback.look = 7;
  camera.shots = {two_bars, fallback};
  camera.shot_bars = 0.1f;  // held at a quarter bar
  struct Row {
    float beat;
    std::uint32_t index;
    float progress;
  };
  // The shots last 8 beats and 1 beat and repeat in a cycle of 9, while the index keeps counting.
  // Beat 17.2 is past 8 + 1 + 8 = 17, so it is shot 3, a fifth of the way in, and 3 % 2 picks
  // `fallback`. Beats below 0 read as the start of shot 0.
  for (const Row& row : {Row{17.2f, 3, 0.2f}, Row{0.0f, 0, 0.0f}, Row{-5.0f, 0, 0.0f}, Row{4.0f, 0, 0.5f},
                         Row{8.5f, 1, 0.5f}, Row{9.0f, 2, 0.0f}}) {
    const auto playing = shot(camera, row.beat);
    ASSERT_TRUE(playing) << row.beat;
    EXPECT_EQ(playing->index, row.index) << row.beat;
    const Shot& which = camera.shots[row.index % 2];
    EXPECT_EQ(*playing, shot_pose(camera, which, row.index, row.progress)) << row.beat;
  }
  EXPECT_EQ(shot(camera, 17.2f)->look, 7u);

  camera.shots = {fallback};
  // At one beat a shot, beat 1e30 is far beyond 32 bits of shots, so the index stops at 2^32 − 1
  // rather than wrapping.
  EXPECT_EQ(shot(camera, 1e30f)->index, 4294967295u);
}

TEST(RigShot, PlacesTheCameraOnItsArc) {
  Camera camera = camera_in(CameraMode::Orbit);
  Shot close;
  close.lens = 100.0f;
  const auto framed = shot_pose(camera, close, 4, 0.0f);
  // The distance grows with the lens to keep the framing: 10 * 100 / 50 = 20, with 50 the default
  // lens.
  EXPECT_NEAR(length(framed.position, framed.target), 20.0f, 1e-4f);
  EXPECT_EQ(framed.target, camera.target);
  EXPECT_NEAR(framed.fov, 2.0f * std::atan(12.0f / 100.0f) * 180.0f / std::numbers::pi_v<float>, 1e-4f);
  EXPECT_EQ(framed.index, 4u);

  Shot moving;
  moving.distance = 5.0f;
  moving.dolly = 2.0f;
  moving.zoom = 0.0f;  // held at 0.05
  moving.yaw = 90.0f;
  moving.arc = -90.0f;
  moving.angle = 120.0f;  // held at 80
  moving.roll = 180.0f;
  moving.frame = {0.0f, 1.0f, 0.0f};
  moving.exposure = 1.5f;
  // Progress is held to 0 .. 1, so -1 gives the start of the move and 2 its end. The yaw runs from
  // 90 to 90 − 90 = 0 degrees, taking the camera from the +x side to the +z side, and `dolly`
  // doubles the distance from 5 to 10.
  const auto start = shot_pose(camera, moving, 0, -1.0f);
  const auto end = shot_pose(camera, moving, 0, 2.0f);
  const float el = 80.0f * std::numbers::pi_v<float> / 180.0f;
  // `frame` shifts the look-at point, and the arc is centred on the shifted point: y is 2 + 1 = 3
  // here and in the height checked below.
  EXPECT_EQ(start.target, (std::array<float, 3>{1.0f, 3.0f, 3.0f}));
  EXPECT_NEAR(start.position[0], 1.0f + 5.0f * std::cos(el), 1e-4f);
  EXPECT_NEAR(start.position[1], 3.0f + 5.0f * std::sin(el), 1e-4f);
  EXPECT_NEAR(end.position[2], 3.0f + 10.0f * std::cos(el), 1e-4f);
  EXPECT_NEAR(end.fov, 2.0f * std::atan(12.0f / 6.0f) * 180.0f / std::numbers::pi_v<float>, 1e-3f);  // 2.5 mm held at 6
  EXPECT_NEAR(start.roll, std::numbers::pi_v<float>, 1e-6f);
  EXPECT_EQ(start.exposure, 1.5f);
}

}  // namespace
