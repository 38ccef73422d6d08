// The camera kick of a frame: the music's kick pushes the free camera toward
// its subject while a camera channel runs, by the channel's kick response,
// and the frame's camera pose takes the push.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "prep_music.hpp"
#include "render/detail/cine/drive/camera_kick.hpp"
#include "render/detail/cine/drive/face_scene.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"

namespace {

namespace drive = render::cine::drive;
namespace prep = render::cine::prep;
namespace math = render::frame::math;
using core::fx_channels::Channel;
using namespace std::chrono_literals;

// A face whose effects run on channels, so the director can force them.
prep::ModelItem channel_face() {
  core::scene::Model model;
  model.face.emplace();
  core::face_fx::FxDirector& director = model.face->fx_director;
  director.enabled = true;
  director.channels.enabled = true;
  prep::ModelItem item;
  item.source = std::move(model);
  return item;
}

// A scene whose camera stands still at distance 10, with one channel face.
prep::CineScene kicked_scene() {
  prep::CineScene scene;
  scene.camera_rig = core::scene::Camera{.mode = core::scene::CameraMode::Static, .distance = 10.0f};
  scene.model_items.push_back(channel_face());
  return scene;
}

core::features::MusicFrame kick_at(float bar, float kick) {
  core::features::MusicFrame m = prep_music::music_at(bar * 2.0f, bar, 0.5f);
  m.kick = kick;
  return m;
}

TEST(CameraKick, AKickPushesByTheChannelsResponseWhileTheCameraChannelRuns) {
  prep::CineScene scene = kicked_scene();
  scene.forced.force(Channel::Camera, true, 1.0f, 0.0f);
  // The camera channel's kick response is 0.3 unless the scene says otherwise:
  // a full kick pushes 0.3 × 0.1 of the distance of 10.
  struct Case {
    float kick, push;
  } const cases[] = {{0.0f, 0.0f}, {0.5f, 0.15f}, {1.0f, 0.3f}, {1.7f, 0.3f}, {-0.4f, 0.0f}};
  for (const Case& c : cases) {
    const prep::CameraKick kick = drive::camera_kick(scene, kick_at(8.0f, c.kick));
    EXPECT_NEAR(kick.push, c.push, 1e-6f) << "kick " << c.kick;
    EXPECT_EQ(kick.squeeze, 0.0f);
    EXPECT_EQ(kick.roll, 0.0f);
  }
}

TEST(CameraKick, TheScenesOwnKickResponseSetsTheStrength) {
  prep::CineScene scene = kicked_scene();
  auto& model = std::get<core::scene::Model>(scene.model_items[0].source);
  model.face->fx_director.channels.keys[Channel::Camera].kick = 1.0f;
  scene.forced.force(Channel::Camera, true, 1.0f, 0.0f);
  EXPECT_NEAR(drive::camera_kick(scene, kick_at(8.0f, 1.0f)).push, 1.0f, 1e-6f);
}

TEST(CameraKick, IdleWithoutARunningCameraChannel) {
  const core::features::MusicFrame loud = kick_at(8.0f, 1.0f);
  prep::CineScene empty;
  EXPECT_EQ(drive::camera_kick(empty, loud), prep::CameraKick{}) << "no face, no runway";
  prep::CineScene off = kicked_scene();
  off.forced.force(Channel::Camera, false, 1.0f, 0.0f);
  EXPECT_EQ(drive::camera_kick(off, loud), prep::CameraKick{}) << "the director holds the camera channel off";
  prep::CineScene still = kicked_scene();
  std::get<core::scene::Model>(still.model_items[0].source).face->fx_director.enabled = false;
  still.forced.force(Channel::Camera, true, 1.0f, 0.0f);
  EXPECT_EQ(drive::camera_kick(still, loud), prep::CameraKick{}) << "the face runs no effects";
}

// The drive sets the kick every frame, and the frame's camera comes that much
// closer to its subject than the same frame without a kick.
TEST(CameraKick, TheDriveSetsItAndTheFramesCameraComesCloser) {
  prep::CineScene scene = kicked_scene();
  drive::DriveState state;
  const prep::PoseBlock pose;
  std::ostringstream err;
  const auto run = [&](const core::features::MusicFrame& music) {
    drive::drive_face_scene(state, scene, {.music = music, .dt = 1.0f / 60.0f,
                                           .now = render::hotreload::Watch::Clock::time_point{} + 1h,
                                           .pose = pose, .err = err});
    return prep::face_slot_pose(scene, music.time_s, music.beat, 0.0f);
  };
  ASSERT_TRUE(scene.forced.apply("on camera 1 push", 0.0f));
  const prep::CameraPose calm = run(kick_at(8.0f, 0.0f));
  EXPECT_EQ(scene.camera_kick, prep::CameraKick{});
  const prep::CameraPose kicked = run(kick_at(8.0f, 1.0f));
  EXPECT_NEAR(scene.camera_kick.push, 0.3f, 1e-6f);
  EXPECT_NEAR(math::length(calm.target - calm.eye) - math::length(kicked.target - kicked.eye), 0.3f, 1e-4f);
  EXPECT_EQ(kicked.fov, calm.fov);

  ASSERT_TRUE(scene.forced.apply("off camera", 32.0f));
  run(kick_at(40.0f, 1.0f));
  EXPECT_EQ(scene.camera_kick, prep::CameraKick{}) << "the kick ends with the channel";
}

}  // namespace
