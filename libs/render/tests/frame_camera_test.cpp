// The classic frame's camera and frame uniform.
#include "render/detail/frame/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/rig.hpp"
#include "frame_scenes.hpp"

namespace {

using namespace frame_scenes;
using core::features::MusicFrame;
using render::frame::CameraState;
using render::frame::compute_scene_camera;
using render::frame::fill_frame_uniform;
using render::frame::prepare_scene_elements;
using render::frame::PreparedScene;
using render::frame::math::Vec3;

// `adjust` runs before the scene is prepared, so the plan is built from the changed camera.
// Without it the plan keeps the camera `scene_of` gives for the mode.
PreparedScene plan_with_camera(sc::CameraMode mode, void (*adjust)(sc::Camera&) = nullptr) {
  sc::Scene scene = scene_of({}, mode);
  if (adjust) adjust(scene.camera);
  return prepare_scene_elements(scene, {}, 1.0f);
}

// Only time, beat and kick are set; the rest of the music stays at its defaults. Beat and time are
// independent here, so a test can move one without the other.
MusicFrame camera_at(float t, float beat = 0.0f, float kick = 0.0f) {
  MusicFrame music;
  music.time_s = t;
  music.beat = beat;
  music.kick = kick;
  return music;
}

// A tolerance of zero asks for exact equality.
void expect_vec(Vec3 got, Vec3 want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// Where the camera's matrix puts `point`, in normalised device coordinates.
std::array<float, 3> project(const CameraState& camera, Vec3 point) {
  std::array<float, 4> clip{};
  const float in[4] = {point.x, point.y, point.z, 1.0f};
  // The matrix is stored by columns, hence `c[col][row]`. The sums start from the zeroed `clip`,
  // and the division by its fourth component needs a point that is not level with the eye.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) clip[row] += camera.view_proj.c[col][row] * in[col];
  return {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
}

// An empty palette acts like a single white. The sky's top is the first colour, and the horizon is
// that colour times 2.6 plus 0.039: red gives 2.639 in the first channel and 0.039 in the others.
TEST(FrameUniform, PaletteFillsSkyAndAccent) {
  struct Row {
    std::vector<std::string> palette;
    std::array<float, 4> top;
    std::array<float, 3> horizon;
  };
  for (const Row& row : {Row{{}, {1, 1, 1, 1}, {2.639f, 2.639f, 2.639f}},
                         Row{{"#ffffff"}, {1, 1, 1, 1}, {2.639f, 2.639f, 2.639f}},
                         Row{{"#ff0000"}, {1, 0, 0, 1}, {2.639f, 0.039f, 0.039f}},
                         Row{{"#000000", "#ffffff"}, {0, 0, 0, 1}, {0.039f, 0.039f, 0.039f}}}) {
    sc::Scene scene = scene_of({});
    scene.palette = row.palette;
    const PreparedScene plan = prepare_scene_elements(scene, {}, 1.0f);
    const auto camera = compute_scene_camera(plan, camera_at(1.5f), 1.0f);
    const render::Frame frame = fill_frame_uniform(plan, camera, camera_at(1.5f), 640, 360, 2.0f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(frame.bg_top[i], row.top[i]) << row.palette.size();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(frame.bg_horizon[i], row.horizon[i], 1e-6f) << row.palette.size();
    // The accent is white while the palette has no second colour, with the plan's fog in the
    // fourth place. The two-colour row is left out of this check.
    if (row.palette.size() < 2) {
      EXPECT_EQ(frame.accent, (render::Vec4{1, 1, 1, plan.fog}));
    }
    EXPECT_FLOAT_EQ(frame.bg_horizon[3], 640.0f / 360.0f);
    EXPECT_EQ(frame.screen, (render::Vec4{640, 360, 2, 0}));
    // The first three numbers are (0.35, 0.8, 0.5) scaled to length one.
    EXPECT_EQ(frame.light, (render::Vec4{0.3478328f, 0.7950464f, 0.4969040f, 3.0f}));
    // The fourth places of the camera vectors carry other values: the song's time here and the
    // tangent of half the field of view below.
    EXPECT_FLOAT_EQ(frame.cam_pos[3], 1.5f);
    EXPECT_FLOAT_EQ(frame.cam_fwd[3], camera.tan_half_fov);
  }
  // A target with no height divides by 1.
  const PreparedScene plan = plan_with_camera(sc::CameraMode::Orbit);
  const auto frame =
      fill_frame_uniform(plan, compute_scene_camera(plan, camera_at(0), 1.0f), camera_at(0), 300, 0, 1.0f);
  EXPECT_FLOAT_EQ(frame.bg_horizon[3], 300.0f);
}

TEST(SceneCamera, ModesPlaceTheEyeAndLook) {
  // Without distance or height the eye falls on the point it looks at, which leaves no direction
  // to normalise. The camera then looks along -z.
  auto orbit_at_origin = plan_with_camera(sc::CameraMode::Orbit, [](sc::Camera& c) {
    c.distance = 0.0f;
    c.height = 0.0f;
  });
  expect_vec(compute_scene_camera(orbit_at_origin, camera_at(3.0f), 1.0f).fwd, {0, 0, -1});

  auto orbit = plan_with_camera(sc::CameraMode::Orbit);
  const CameraState turned = compute_scene_camera(orbit, camera_at(2.0f), 1.0f);
  // Two seconds turn the orbit by 0.3 radians, at the default distance of 10 and height of 2.
  expect_vec(turned.eye, {std::sin(0.3f) * 10.0f, 2.0f, std::cos(0.3f) * 10.0f});
  // The origin sits in the middle of the picture, in front of the near plane.
  const auto ndc = project(turned, {0, 0, 0});
  EXPECT_NEAR(ndc[0], 0.0f, 1e-5f);
  EXPECT_NEAR(ndc[1], 0.0f, 1e-5f);
  EXPECT_GT(ndc[2], 0.0f);
  EXPECT_LT(ndc[2], 1.0f);

  // A fly camera with no speed still sways, on the 0.01 floor.
  auto fly = plan_with_camera(sc::CameraMode::Fly, [](sc::Camera& c) { c.speed = 0.0f; });
  const Vec3 still = compute_scene_camera(fly, camera_at(0.0f), 1.0f).fwd;
  const Vec3 later = compute_scene_camera(fly, camera_at(100.0f), 1.0f).fwd;
  // The angle is measured from -z. At the floor of 0.01, 100 seconds give a phase of 1, so the
  // sway is 0.12 times the sine of 1, about 0.1 radians.
  EXPECT_NEAR(std::atan2(later.x, -later.z), 0.12f * std::sin(1.0f), 1e-3f);
  EXPECT_NE(still, later);

  // The eye is straight above the target, so the view is parallel to world up and their cross
  // product is zero. The camera needs a fixed right vector instead, or its axes and matrix would
  // not be finite.
  auto looking_down = plan_with_camera(sc::CameraMode::Static, [](sc::Camera& c) {
    c.distance = 0.0f;
    c.height = 10.0f;
  });
  const CameraState down = compute_scene_camera(looking_down, camera_at(0.0f), 1.0f);
  expect_vec(down.fwd, {0, -1, 0});
  expect_vec(down.right, {-1, 0, 0});
  expect_vec(down.up, {0, 0, 1});
  for (float v : down.view_proj.c[0]) EXPECT_TRUE(std::isfinite(v));
}

TEST(SceneCamera, RigModesTakeTheRigPose) {
  for (const sc::CameraMode mode : {sc::CameraMode::Crane, sc::CameraMode::Dolly, sc::CameraMode::Handheld}) {
    const PreparedScene plan = plan_with_camera(mode);
    // The expected pose is asked for with the plan's own camera and seed and the same time and
    // beat the frame gets, as the pose depends on all four.
    const auto pose = core::rig::pose(plan.scene.camera, plan.scene.seed, 7.0f, 11.5f);
    const CameraState camera = compute_scene_camera(plan, camera_at(7.0f, 11.5f), 1.0f);
    expect_vec(camera.eye, {pose.position[0], pose.position[1], pose.position[2]});
    // The eye alone would not show a wrong look direction; the target must also land in the middle
    // of the picture.
    const auto ndc = project(camera, {pose.target[0], pose.target[1], pose.target[2]});
    EXPECT_NEAR(ndc[0], 0.0f, 1e-4f) << static_cast<int>(mode);
    EXPECT_NEAR(ndc[1], 0.0f, 1e-4f) << static_cast<int>(mode);
  }
}

TEST(SceneCamera, FieldOfViewIsClamped) {
  struct Row {
    float fov;
    float drawn;
  };
  for (const Row& row : {Row{2.0f, 5.0f}, Row{60.0f, 60.0f}, Row{179.0f, 170.0f}}) {
    auto plan = plan_with_camera(sc::CameraMode::Orbit);
    // Set after the plan was prepared, so the limit has to be applied when the camera is computed.
    // A value of 179 is drawn as 170, whose half-angle of 85 degrees has a tangent of about 11.43.
    plan.scene.camera.fov = row.fov;
    EXPECT_NEAR(compute_scene_camera(plan, camera_at(0), 1.0f).tan_half_fov, std::tan(row.drawn * 0.5f * 0.017453292f),
                1e-5f)
        << row.fov;
  }
}

TEST(SceneCamera, ShakeJumpsOncePerBeatWithTheKick) {
  auto plan = plan_with_camera(sc::CameraMode::Static);
  plan.scene.camera.shake = 0.5f;
  // With no kick the shake of 0.5 does nothing, and the eye rests exactly where the still camera
  // stands.
  const Vec3 rest = compute_scene_camera(plan, camera_at(1.0f, 4.2f, 0.0f), 1.0f).eye;
  expect_vec(rest, {0, 2, 10}, 0.0f);

  const Vec3 early = compute_scene_camera(plan, camera_at(1.0f, 4.2f, 0.8f), 1.0f).eye;
  // Beats 4.2 and 4.9 share the whole beat 4, so the eye must not move between them although the
  // time does. Beat 5.1 begins a new beat and gives a new offset.
  const Vec3 late = compute_scene_camera(plan, camera_at(1.3f, 4.9f, 0.8f), 1.0f).eye;
  const Vec3 next = compute_scene_camera(plan, camera_at(1.4f, 5.1f, 0.8f), 1.0f).eye;
  EXPECT_NE(early, rest);
  EXPECT_EQ(early, late);
  EXPECT_NE(next, early);
  // The offset stays within kick × shake along each axis (half that forward).
  EXPECT_LE(render::frame::math::length(early - rest), 0.4f * 1.5f);

  // The other way to stillness: a strong kick with the shake at zero must leave the eye exactly at
  // rest.
  plan.scene.camera.shake = 0.0f;
  expect_vec(compute_scene_camera(plan, camera_at(1.0f, 4.2f, 0.8f), 1.0f).eye, rest, 0.0f);
}

}  // namespace
