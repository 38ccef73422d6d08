// The camera rig's modes and cut moves.
#include "core/rig.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using show_core::rig::pose;
using show_core::scene::Camera;
using show_core::scene::CameraMode;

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
  for (const Row& row : {Row{0.0f, 0.0f}, Row{45.0f, 1.0f}, Row{100.0f, std::tan(80.0f * 0.017453292f)},
                         Row{-100.0f, -std::tan(80.0f * 0.017453292f)}}) {
    Camera camera;
    camera.pitch = row.pitch;
    EXPECT_NEAR(show_core::rig::pitch_tan(camera), row.want, 1e-5f) << row.pitch;
  }
}

TEST(RigPose, FixedModesFrameTheTarget) {
  const auto still = pose(camera_in(CameraMode::Static), 7, 3.0f, 5.0f);
  EXPECT_EQ(still.position, (std::array<float, 3>{1.0f, 4.0f, 13.0f}));
  EXPECT_EQ(still.target, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));

  const auto orbit = pose(camera_in(CameraMode::Orbit), 7, 2.0f, 0.0f);
  EXPECT_NEAR(orbit.position[0], 1.0f + std::sin(0.3f) * 10.0f, 1e-5f);
  EXPECT_NEAR(orbit.position[2], 3.0f + std::cos(0.3f) * 10.0f, 1e-5f);
}

TEST(RigPose, CutMovesArePureAndContinuousAcrossCuts) {
  for (const CameraMode mode : {CameraMode::Crane, CameraMode::Dolly, CameraMode::Handheld, CameraMode::Orbit}) {
    Camera camera = camera_in(mode);
    camera.move_beats = 4.0f;
    camera.ease = show_core::scene::Ease::Linear;
    const auto before = pose(camera, 99, 1.0f, 7.9999f);
    const auto at_cut = pose(camera, 99, 1.0f, 8.0f);
    EXPECT_EQ(pose(camera, 99, 1.0f, 8.0f), at_cut);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(before.position[i], at_cut.position[i], 1e-2f) << static_cast<int>(mode);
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
  for (const Row& row : {Row{0.0f, 0.0f}, Row{2.0f, 3.0f}, Row{2.3f, 4.15f}, Row{2.9f, 4.45f}, Row{-1.0f, 0.0f}}) {
    const auto flying = pose(camera, 1, 0.0f, row.beat);
    EXPECT_NEAR(flying.position[2], 3.0f - row.run, 1e-4f) << row.beat;
    EXPECT_NEAR(flying.target[2], 3.0f - row.run - 10.0f, 1e-4f) << row.beat;
  }
}

}  // namespace
