// The camera pose of a moment: running and forced shots, the handheld sway
// and the kick's shake, the free rig with its world travel, the runway's
// downbeat push, the director's camera kick; and the face view and the first
// face's colour the visuals driver takes from the face models.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/face_moments.hpp"
#include "core/fx_states.hpp"
#include "core/rig.hpp"
#include "prep_faces.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/face_view.hpp"

namespace {

namespace prep = render::cine::prep;
namespace math = render::frame::math;
using core::scene::CameraMode;
using prep::CineScene;
using prep::Vec3;

void expect_pose_near(Vec3 a, Vec3 b) { prep_faces::expect_near(a, b, 1e-4f); }

// At four beats to a bar this shot lasts 16 beats. It sets no arc, so tests that compare poses at
// different beats rely on its distance and yaw alone.
core::scene::Shot a_shot() {
  core::scene::Shot shot;
  shot.distance = 6.0f;
  shot.yaw = 20.0f;
  shot.bars = 4.0f;
  return shot;
}

// With shots false the rig's shot list stays empty and the pose comes from the free rig. The seed
// 99 is repeated as a literal where tests call core::rig::pose themselves, and the shake of 0.5 is
// the amplitude the kick test expects, so changing either here breaks those checks.
CineScene scene_with_rig(CameraMode mode, bool shots) {
  CineScene scene;
  scene.scene_seed = 99;
  core::scene::Camera rig;
  rig.mode = mode;
  rig.shake = 0.5f;
  if (shots) rig.shots = {a_shot()};
  scene.camera_rig = rig;
  return scene;
}

// Dereferences the optional shot without a check, so the scene must have a rig with at least one
// shot.
Vec3 shot_eye(const CineScene& scene, float beat) {
  return math::vec3(core::rig::shot(*scene.camera_rig, beat)->position);
}

TEST(FaceSlotPoseTest, HandheldSwaysOnlyWhileAShotRuns) {
  const float t = 3.7f, beat = 2.0f;
  const CineScene handheld = scene_with_rig(CameraMode::Handheld, true);
  const CineScene orbit = scene_with_rig(CameraMode::Orbit, true);
  // Orbit is the control: the same shot at the same moment, with a kick of zero, must land exactly
  // on the shot's own eye. That leaves the handheld mode as the sole cause of the offset measured
  // next.
  expect_pose_near(prep::face_slot_pose(orbit, t, beat, 0.0f).eye, shot_eye(orbit, beat));
  const Vec3 swayed = prep::face_slot_pose(handheld, t, beat, 0.0f).eye;
  EXPECT_GT(math::length(swayed - shot_eye(handheld, beat)), 1e-3f);
  EXPECT_FLOAT_EQ(swayed.z, shot_eye(handheld, beat).z);  // the sway is across the view

  // Without shots the free rig's own pose moves the camera, with no sway on top.
  const CineScene free = scene_with_rig(CameraMode::Handheld, false);
  expect_pose_near(prep::face_slot_pose(free, t, beat, 0.0f).eye, prep::rig_camera_pose(free, t, beat, 0.0f).eye);
}

TEST(FaceSlotPoseTest, OnlyAKickShakes) {
  const float t = 1.3f, beat = 5.0f;
  for (bool shots : {true, false}) {
    const CineScene scene = scene_with_rig(CameraMode::Orbit, shots);
    // The resting eye depends on the source: a shot is a function of the beat, while the free rig
    // also needs the seed and the time in seconds.
    const Vec3 still = shots ? shot_eye(scene, beat) : math::vec3(core::rig::pose(*scene.camera_rig, 99, t, beat).position);
    expect_pose_near(prep::face_slot_pose(scene, t, beat, 0.0f).eye, still);
    const Vec3 shaken = prep::face_slot_pose(scene, t, beat, 1.0f).eye;
    // Each axis follows its own sine with a different rate and phase, so the shake does not run
    // along one line. At a full kick the rig's shake of 0.5 is the amplitude, so no axis strays
    // more than 0.5 from rest.
    const Vec3 expected = still + Vec3{std::sin(37.1f * t), std::sin(29.3f * t + 1.0f), std::sin(41.7f * t + 2.0f)} * 0.5f;
    expect_pose_near(shaken, expected);
  }
}

TEST(FaceSlotPoseTest, AForcedShotsNumberFlipsAtItsSwitchBeat) {
  CineScene scene = scene_with_rig(CameraMode::Orbit, true);
  // The fields are the shot, the beat at which it takes over and its number. Before beat 8 the
  // pose reports the number minus one, here 4, so a change of number marks the cut between two
  // frames.
  scene.forced_shot = prep::ForcedShot{a_shot(), 8.0f, 5};
  EXPECT_EQ(prep::face_slot_pose(scene, 0.0f, 7.9f, 0.0f).shot, 4u);
  EXPECT_EQ(prep::face_slot_pose(scene, 0.0f, 8.0f, 0.0f).shot, 5u);
  EXPECT_EQ(prep::face_slot_pose(scene, 0.0f, 12.0f, 0.0f).shot, 5u);
}

// A world's cut (a march world's preset shot) takes the camera over the
// rig's own shots from the beat it began at, played over its bars; a forced
// shot still comes first, and the cut reads as one across its first beat.
TEST(FaceSlotPoseTest, AWorldsCutMovesTheCameraFromTheBeatItBegan) {
  CineScene scene = scene_with_rig(CameraMode::Orbit, true);
  core::scene::Shot preset = a_shot();
  // A yaw of 90 against the rig shot's 20 makes a pose taken from the wrong shot show up at once.
  preset.yaw = 90.0f;
  preset.arc = 40.0f;
  preset.bars = 2.0f;
  scene.world_override = render::cine::drive::override_of(
      render::cine::drive::WorldCut{.has_pose = true, .pose = preset, .lens = preset.lens, .start_beat = 12.0f});
  // Two bars are 8 beats, so progress is (beat - 12) / 8: beat 16 gives 4 / 8 = 0.5 and beat 20
  // gives 1. Beat 40 stays at 1, because a finished cut holds its last pose instead of running on
  // or looping.
  struct Case {
    float beat;
    float progress;
  } const cases[] = {{12.0f, 0.0f}, {16.0f, 0.5f}, {20.0f, 1.0f}, {40.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beat);
    const core::rig::ShotPose expected = core::rig::shot_pose(*scene.camera_rig, preset, 0, c.progress);
    const prep::CameraPose pose = prep::face_slot_pose(scene, 0.0f, c.beat, 0.0f);
    expect_pose_near(pose.eye, math::vec3(expected.position));
    expect_pose_near(pose.target, math::vec3(expected.target));
    EXPECT_FLOAT_EQ(pose.fov, expected.fov);
  }
  EXPECT_NE(prep::face_slot_pose(scene, 0.0f, 11.99f, 0.0f).shot, prep::face_slot_pose(scene, 0.0f, 12.0f, 0.0f).shot)
      << "the frame before the cut is on the other side of it";
  // Inside the cut the number must stay put, or every frame would read as a new cut.
  EXPECT_EQ(prep::face_slot_pose(scene, 0.0f, 13.0f, 0.0f).shot, prep::face_slot_pose(scene, 0.0f, 14.0f, 0.0f).shot);

  // The world's override is still set here, so this checks precedence and not just the forced
  // shot. Beat 16 is 8 beats past the switch, yet the expected pose is the one at progress 0,
  // which holds while a_shot looks the same from start to end.
  scene.forced_shot = prep::ForcedShot{a_shot(), 8.0f, 5};
  expect_pose_near(prep::face_slot_pose(scene, 0.0f, 16.0f, 0.0f).eye,
                   math::vec3(core::rig::shot_pose(*scene.camera_rig, a_shot(), 5, 0.0f).position));
  scene.forced_shot.reset();
  // Both overrides have to go before the rig's own shot is seen again; the forced shot was cleared
  // just above.
  scene.world_override = {};
  expect_pose_near(prep::face_slot_pose(scene, 0.0f, 16.0f, 0.0f).eye, shot_eye(scene, 16.0f));
}

TEST(FaceSlotPoseTest, TheRunwayPushesTheEyeOnEveryBarStart) {
  CineScene scene = scene_with_rig(CameraMode::Static, false);
  core::runway::Runway runway;
  runway.react.downbeat_push = 1.0f;
  scene.runway = runway;
  // The push decays as exp(-2.5 * beats since the bar began). Beat 2 gives exp(-5), about 0.0067;
  // beat 8 starts a bar and is back at 1; beat 11 is three beats in and gives exp(-7.5), about
  // 0.00055. Both tails are still larger than the 1e-4 tolerance.
  for (const auto& [beat, push] : {std::pair{0.0f, 1.0f}, {2.0f, std::exp(-5.0f)}, {8.0f, 1.0f}, {11.0f, std::exp(-7.5f)}}) {
    const prep::RigPose rig = prep::rig_camera_pose(scene, 0.5f, beat, 0.0f);
    // The rig pose is read before the push is applied, so its view direction is the axis the eye
    // moves along. The fallback direction covers an eye that sits on its target.
    const Vec3 dir = math::normalize_or(rig.target - rig.eye, {0.0f, 0.0f, -1.0f});
    expect_pose_near(prep::face_slot_pose(scene, 0.5f, beat, 0.0f).eye, rig.eye + dir * push);
  }
}

TEST(FaceSlotPoseTest, ASqueezeIsADollyZoom) {
  CineScene scene = scene_with_rig(CameraMode::Static, false);
  // The kick's values are push, squeeze and roll, in that order.
  scene.camera_kick = {0.0f, 1.0f, 0.0f};
  const prep::RigPose rig = prep::rig_camera_pose(scene, 0.0f, 1.0f, 0.0f);
  const prep::CameraPose pose = prep::face_slot_pose(scene, 0.0f, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(pose.fov, 0.45f * 60.0f);
  const auto half_tan = [](float fov) { return std::tan(0.5f * fov * std::numbers::pi_v<float> / 180.0f); };
  // The eye backs off until the subject keeps its size in the narrower view. From a distance of 8,
  // tan(30°) / tan(13.5°) is about 2.405, so the eye retreats by about 11.24 to 19.24, and 19.24 *
  // tan(13.5°) equals 8 * tan(30°), about 4.62.
  const float back = 8.0f * (half_tan(60.0f) / half_tan(27.0f) - 1.0f);
  const Vec3 dir = math::normalize_or(rig.target - rig.eye, {0.0f, 0.0f, -1.0f});
  expect_pose_near(pose.eye, rig.eye - dir * back);
  // A roll kick adds to the roll; push and roll leave the field of view.
  scene.camera_kick = {2.0f, 0.0f, 0.3f};
  const prep::CameraPose pushed = prep::face_slot_pose(scene, 0.0f, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(pushed.fov, 60.0f);
  EXPECT_FLOAT_EQ(pushed.roll, 0.3f);
  expect_pose_near(pushed.eye, rig.eye + dir * 2.0f);
}

TEST(RigCameraPoseTest, FlyTravelsOnlyWithAWorldDirector) {
  CineScene scene = scene_with_rig(CameraMode::Fly, false);
  // The travel is set before there is a director, so the first check proves that the value alone
  // has no effect.
  scene.world_travel = 50.0f;
  const core::rig::CameraPose rig = core::rig::pose(*scene.camera_rig, 99, 2.0f, 8.0f);
  EXPECT_FLOAT_EQ(prep::rig_camera_pose(scene, 2.0f, 8.0f, 0.0f).eye.z, rig.position[2]);
  scene.world_director = core::world_director::WorldDirector{};
  const prep::RigPose travelled = prep::rig_camera_pose(scene, 2.0f, 8.0f, 0.0f);
  EXPECT_FLOAT_EQ(travelled.eye.z, rig.position[2] - 50.0f);
  // Eye and target move by the same 50 units, which keeps the view direction unchanged.
  EXPECT_FLOAT_EQ(travelled.target.z, rig.target[2] - 50.0f);
}

// Colour 0 is a palette index, so the face's colour is the first palette entry. The odd scale lets
// the view test tell a copied scale from a default of 1.
prep::ModelItem face_item(bool eyes, bool swarm) {
  core::scene::FaceLook face;
  face.color = 0;
  if (eyes) face.eyes = core::eyes::EyesLook{};
  if (swarm) face.swarm = core::eyes::EyeSwarm{};
  prep::ModelItem item = prep_faces::face_item(face);
  item.scale = 2.5f;
  return item;
}

TEST(FaceViewTest, NoneWithoutAFaceModel) {
  CineScene scene;
  scene.palette = {{0.1f, 0.2f, 0.3f}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0.5f, 0.6f, 0.7f}};
  prep::ModelItem field;
  field.source = prep::FieldSource{};
  field.draw_kind = prep::DrawKind::MeshField;
  prep::ModelItem plain;
  plain.source = core::scene::Model{};
  // Neither a field nor a plain model has a face, so both lookups come back empty even though the
  // list is not.
  scene.model_items = {field, plain};
  EXPECT_FALSE(prep::prep_face_view(scene, prep_music::music_at(1.0f), 1.5f));
  EXPECT_FALSE(prep::first_face_colour(scene));

  // A face without its swarm gives the colour only; the next face with both gives the view.
  scene.model_items.push_back(face_item(true, false));
  scene.model_items.push_back(face_item(true, true));
  // Two worlds put two rows ahead of the models, so item 3 is found at row 2 + 3 = 5.
  scene.worlds.resize(2);
  scene.focus_memory.distance = 0.05f;  // too near: the rig's focus is used
  scene.camera_rig = core::scene::Camera{};
  scene.camera_rig->focus = 7.0f;
  EXPECT_EQ(prep::first_face_colour(scene), (Vec3{0.1f, 0.2f, 0.3f}));
  const auto view = prep::prep_face_view(scene, prep_music::music_at(1.0f), 1.5f);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->item, 3u);
  EXPECT_EQ(view->row, 5u);
  EXPECT_FLOAT_EQ(view->scale, 2.5f);
  EXPECT_FLOAT_EQ(view->focus, 7.0f);
  EXPECT_FLOAT_EQ(view->aspect, 1.5f);
  // The view takes the last palette entry, not the face's own colour that first_face_colour
  // returns.
  EXPECT_EQ(view->colour, (Vec3{0.5f, 0.6f, 0.7f}));
  expect_pose_near(view->eye, prep::face_slot_pose(scene, 1.0f, 0.0f, 0.0f).eye);
}

}  // namespace

namespace {

TEST(FaceSlotPoseTest, TheCameraTrickKeepsTheRunwayInViewSideways) {
  CineScene scene = scene_with_rig(CameraMode::Orbit, false);
  // At distance 20 the orbit has room to stand more than one unit to the side, which the runway
  // limit below needs to have any effect.
  scene.camera_rig->distance = 20.0f;
  core::scene::FaceLook face;
  face.fx_director.enabled = true;
  face.fx_director.channels.enabled = true;
  face.fx_director.channels.list = {core::fx_channels::Channel::Camera};
  scene.model_items = {prep_faces::face_item(face)};
  // Forcing the channel makes the trick run at the chosen beat without depending on the scene
  // seed's own schedule.
  scene.forced.channels[core::fx_channels::Channel::Camera] = core::fx_channels::ForcedChannel{.seed = 9};
  // Beat 8 starts a bar, where a downbeat push would be at its strongest, so an unchanged eye
  // height is a telling result.
  const float beat = 8.0f, t = 4.0f;
  const auto active = core::face_fx::active_with(face.fx_director, scene.scene_seed, scene.forced, beat,
                                                 face.holes.min_gap_beats, 0.0f);
  ASSERT_TRUE(active);
  const auto* camera = active->channel(core::fx_channels::Channel::Camera);
  ASSERT_NE(camera, nullptr);
  ASSERT_GT(camera->level, 0.0f);
  // The trick's fov is a factor on the field of view, not an angle; it is multiplied by the rig's
  // 60 degrees below.
  const float fov_scale = core::fx_channels::camera_trick(*camera, beat, 60.0f).fov;

  const prep::CameraPose free = prep::face_slot_pose(scene, t, beat, 0.0f);
  ASSERT_GT(std::abs(free.eye.x - free.target.x), 1.0f) << "the orbit stands off to the side here";
  EXPECT_FLOAT_EQ(free.fov, 60.0f * fov_scale);
  scene.runway = core::runway::Runway{};
  const prep::CameraPose on_runway = prep::face_slot_pose(scene, t, beat, 0.0f);
  // The runway limits the sideways distance between eye and target to one unit. The earlier
  // assertion that it exceeded 1 shows that the limit is what brought it there.
  EXPECT_FLOAT_EQ(std::abs(on_runway.eye.x - on_runway.target.x), 1.0f);
  EXPECT_FLOAT_EQ(on_runway.eye.y, free.eye.y);  // the face's trick wins: no downbeat push
  EXPECT_FLOAT_EQ(on_runway.fov, free.fov);
}

}  // namespace
