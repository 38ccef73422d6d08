// The per-frame instances, draws and particle blocks of the classic pass.
#include "render/detail/frame/instances.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "frame_scenes.hpp"
#include "render/detail/frame/react.hpp"

namespace {

using namespace frame_scenes;
using core::features::MusicFrame;
using core::features::Signal;
using core::scene::React;
using core::scene::Target;
using render::Instance;
using render::ParticleU;
using render::Vec4;
using render::frame::Draw;
using render::frame::PreparedScene;

// Energy is 1, so a reaction to it applies its full amount and the expected values can be read off
// the scene.
MusicFrame music_at(float t) {
  MusicFrame music;
  music.time_s = t;
  music.energy = 1.0f;
  return music;
}

// One frame of a scene, with the lists kept between calls as the slot keeps them.
struct FrameRun {
  PreparedScene plan;
  std::vector<Instance> instances;
  std::vector<Draw> draws;
  std::vector<ParticleU> particles;

  // The plan is built once, from the scene as it is at this moment. Changing the scene afterwards
  // has no effect on the run, so a test that alters an element makes a new FrameRun.
  explicit FrameRun(const sc::Scene& scene) : plan(render::frame::prepare_scene_elements(scene, {}, 1.0f)) {}
  void run(const MusicFrame& music) {
    // The camera comes first because the instances depend on it, for example when a push moves
    // particles toward it.
    const auto camera = render::frame::compute_scene_camera(plan, music, 1.0f);
    // The lists are passed in with the content of the last frame; the build has to refill them,
    // not append.
    render::frame::build_frame_instances(plan, music, camera, instances, draws, particles);
  }
};

// The scale is 2 rather than 1, so that a lost or doubled scale shows in the matrix columns.
sc::Model model_at(std::array<float, 3> position) {
  sc::Model model;
  model.src = "a.glb";
  model.transform.position = position;
  model.transform.scale = 2.0f;
  return model;
}

// The length of a matrix column is the scale along that axis, whatever the rotation.
float column_length(const Vec4& c) { return std::hypot(c[0], c[1], c[2]); }

// Outside the window the model is shrunk to nothing instead of being dropped, so the instance
// count and the draw list stay the same from frame to frame. With a fade of 0 the scale switches
// between 0 and 2 without values between.
TEST(FrameInstances, ModelsKeepTheirInstanceOutsideTheirWindow) {
  sc::Model model = model_at({1, 2, 3});
  model.window = core::visuals::Window{.start = 10.0f, .end = 20.0f, .fade = 0.0f};
  FrameRun frame(scene_of({model}));
  for (const auto& [t, scale] : {std::pair{5.0f, 0.0f}, std::pair{15.0f, 2.0f}}) {
    frame.run(music_at(t));
    ASSERT_EQ(frame.instances.size(), 1u);
    EXPECT_EQ(frame.draws, (std::vector<Draw>{{0, 0, 1}}));
    EXPECT_FLOAT_EQ(column_length(frame.instances[0].m0), scale) << t;
    EXPECT_EQ(frame.instances[0].m3, (Vec4{1, 2, 3, 1}));
  }
}

// The reaction multiplies the scale by 1 + amount × signal, here 1 - 2 × 1 = -1. A model of scale
// 2 becomes -2, which mirrors it; for fields and particles the negative factor is held at 0.
TEST(FrameInstances, NegativeScaleMirrorsModelsAndCollapsesTheRest) {
  const React shrink{Target::Scale, Signal::Energy, -2.0f};
  sc::Model model = model_at({0, 0, 0});
  model.react = {shrink};
  sc::Field cloud = field(4);
  cloud.react = {shrink};
  sc::Particles dust = particles(10);
  dust.react = {shrink};
  FrameRun frame(scene_of({model, cloud, dust}));
  frame.run(music_at(0.0f));
  // One model and four field copies make five instances; the particles add none.
  ASSERT_EQ(frame.instances.size(), 5u);
  EXPECT_EQ(frame.instances[0].m0, (Vec4{-2, 0, 0, 0}));
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(column_length(frame.instances[i].m1), 0.0f);
  ASSERT_EQ(frame.particles.size(), 1u);
  EXPECT_EQ(frame.particles[0].a[2], 0.0f);
}

// A model with a colour of its own carries the glow in the fourth colour component. One without it
// has the accent colour with 0 there, and its glow raises params[2] instead: 1 + 0.5 × 1 = 1.5.
TEST(FrameInstances, ModelColourAndSpin) {
  sc::Model tinted = model_at({0, 0, 0});
  tinted.color = 2;
  tinted.glow = 0.5f;
  tinted.spin = 1.0f;
  sc::Model own = model_at({0, 0, 0});
  own.glow = 1.0f;
  FrameRun frame(scene_of({tinted, own}));
  // A spin of 1 for this time is a quarter turn.
  frame.run(music_at(std::numbers::pi_v<float> / 2.0f));
  EXPECT_EQ(frame.instances[0].color, (Vec4{0, 1, 0, 0.5f}));
  EXPECT_EQ(frame.instances[0].params, (Vec4{1, 1.2f, 1, 0}));
  // A quarter turn about Y takes x to -z.
  EXPECT_NEAR(frame.instances[0].m0[2], -2.0f, 1e-5f);
  EXPECT_NEAR(frame.instances[0].m0[0], 0.0f, 1e-5f);
  EXPECT_EQ(frame.instances[1].params, (Vec4{0, 1.2f, 1.5f, 0}));
  const auto accent = frame.plan.colors[1];
  EXPECT_EQ(frame.instances[1].color, (Vec4{accent[0], accent[1], accent[2], 0}));
}

// With a single copy there is no gap between neighbours to spread over, so a position based on
// count - 1 would divide by zero. The copies must still land at finite places around {5, 6, 7}.
TEST(FrameInstances, SmallFieldsSitAtTheirOrigin) {
  struct Row {
    sc::Layout layout;
    std::uint32_t count;
  };
  for (const Row& row : {Row{sc::Layout::Grid, 1}, Row{sc::Layout::Wall, 1}, Row{sc::Layout::Helix, 1},
                         Row{sc::Layout::Helix, 2}}) {
    sc::Field f = field(row.count, row.layout);
    f.transform.position = {5, 6, 7};
    FrameRun frame(scene_of({f}));
    frame.run(music_at(1.0f));
    ASSERT_EQ(frame.instances.size(), row.count);
    for (const Instance& instance : frame.instances) {
      // Helix copies sit at mid height, on a circle of 0.4 × radius.
      const float off_axis = std::hypot(instance.m3[0] - 5.0f, instance.m3[2] - 7.0f);
      EXPECT_NEAR(instance.m3[1], 6.0f, 1e-5f) << static_cast<int>(row.layout);
      // The helix radius is 0.4 × 2 = 0.8 from the axis, also for two copies.
      EXPECT_NEAR(off_axis, row.layout == sc::Layout::Helix ? 0.8f : 0.0f, 1e-5f) << static_cast<int>(row.layout);
    }
  }
}

// The expected rotation is rebuilt from the axis and phase that the plan stored for each copy,
// plus spin × time = 0.7 × 3 = 2.1 radians. The columns are then twice as long because of the size
// 2.
TEST(FrameInstances, FieldCopiesTumbleAboutTheirOwnAxis) {
  sc::Field f = field(6, sc::Layout::Ring);
  f.spin = 0.7f;
  f.size = 2.0f;
  FrameRun frame(scene_of({f}));
  const float t = 3.0f;
  frame.run(music_at(t));
  const auto& entry = std::get<render::frame::prep::Field>(frame.plan.preps[0]);
  for (std::size_t k = 0; k < entry.samples.size(); ++k) {
    const auto& sample = entry.samples[k];
    const auto want = render::frame::math::columns(render::frame::math::axis_angle(
        {sample.axis[0], sample.axis[1], sample.axis[2]}, sample.phase + 0.7f * t));
    const Instance& got = frame.instances[k];
    for (const auto& [column, axis] : {std::pair{got.m0, want[0]}, std::pair{got.m2, want[2]}}) {
      EXPECT_NEAR(column[0], 2.0f * axis.x, 1e-4f) << k;
      EXPECT_NEAR(column[1], 2.0f * axis.y, 1e-4f) << k;
      EXPECT_NEAR(column[2], 2.0f * axis.z, 1e-4f) << k;
    }
  }
  // Without spin, and no reaction aimed at it, the copies stay upright.
  f.spin = 0.0f;
  FrameRun upright(scene_of({f}));
  upright.run(music_at(t));
  EXPECT_EQ(upright.instances[0].m0, (Vec4{2, 0, 0, 0}));
}

// The copies drift along z and must stay in a range one unit deep, although the radius is only
// 0.2. The range is half open: a copy reaching 0.5 reappears at -0.5.
TEST(FrameInstances, FlowWrapsInsideTheField) {
  sc::Field f = field(30, sc::Layout::Scatter);
  f.radius = 0.2f;
  f.flow = 1.0f;
  FrameRun flowing(scene_of({f}));
  f.flow = 0.0f;
  FrameRun still(scene_of({f}));
  still.run(music_at(0.0f));
  // A copy is needed, since each later run refills the same list.
  const auto rest = still.instances;
  // The step of 0.37 does not divide the depth of the range, so the copies are seen at different
  // places before and after each wrap.
  for (float t = 0.0f; t < 3.0f; t += 0.37f) {
    flowing.run(music_at(t));
    for (const Instance& instance : flowing.instances) {
      EXPECT_GE(instance.m3[2], -0.5f) << t;
      EXPECT_LT(instance.m3[2], 0.5f) << t;
    }
    // With a flow of 0 time must not move a copy at all, hence the exact comparison.
    still.run(music_at(t));
    for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(still.instances[i].m3, rest[i].m3);
  }
}

// The position is bar - floor(bar), so it stays in 0 to 1 before the start as well: -0.25 gives
// 0.75, where plain truncation would give -0.25.
TEST(FrameInstances, BarSignalIsThePositionInTheBar) {
  struct Row {
    float bars;
    float in_bar;
  };
  for (const Row& row : {Row{-0.25f, 0.75f}, Row{3.25f, 0.25f}, Row{0.0f, 0.0f}, Row{-2.0f, 0.0f}}) {
    MusicFrame music;
    music.bar = row.bars;
    EXPECT_FLOAT_EQ(render::frame::signal_values(music)[7], row.in_bar) << row.bars;
  }
  sc::Model model = model_at({0, 0, 0});
  // The model gets a colour so that its glow ends up in color[3], where the sum can be read.
  model.color = 1;
  model.react = {{Target::Glow, Signal::Bar, 2.0f}, {Target::Glow, Signal::Energy, 1.0f}};
  FrameRun frame(scene_of({model}));
  MusicFrame music = music_at(0.0f);
  music.bar = 3.25f;
  frame.run(music);
  // Reactions on the same target add up: 2 × 0.25 from the bar plus 1 × 1 from the energy.
  EXPECT_FLOAT_EQ(frame.instances[0].color[3], 1.5f);
}

// At a spacing of 0.1 there are 280 rings, each with 6 sides of a rib and a panel. They span 279 ×
// 0.1 = 27.9 units, starting from the far end of the 70-unit period at 4 - 70 = -66.
TEST(FrameInstances, TunnelRingsFillTheFirstUnitsOfTheirPeriod) {
  sc::Tunnel still = tunnel(6, 0.1f);
  still.speed = 0.0f;
  FrameRun frame(scene_of({still}));
  frame.run(music_at(2.0f));
  ASSERT_EQ(frame.instances.size(), 2u * 6 * 280);
  EXPECT_EQ(frame.draws, (std::vector<Draw>{{0, 0, 2 * 6 * 280}}));
  float nearest = -1e9f, farthest = 1e9f;
  // Ribs and panels alternate, so a step of 2 visits the ribs alone.
  for (std::size_t i = 0; i < frame.instances.size(); i += 2) {
    nearest = std::max(nearest, frame.instances[i].m3[2]);
    farthest = std::min(farthest, frame.instances[i].m3[2]);
  }
  EXPECT_NEAR(farthest, 4.0f - 70.0f, 1e-4f);
  EXPECT_NEAR(nearest, 4.0f - 70.0f + 27.9f, 1e-3f);
  // A rib and its panel: the panel dimmer, a little further out.
  const Instance& rib = frame.instances[0];
  const Instance& panel = frame.instances[1];
  EXPECT_EQ(rib.params, (Vec4{1, 0.5f, 1, 0}));
  EXPECT_EQ(panel.params, (Vec4{1, 0.15f, 1, 0.9f}));
  EXPECT_GT(std::hypot(panel.m3[0], panel.m3[1]), std::hypot(rib.m3[0], rib.m3[1]));
  EXPECT_FLOAT_EQ(panel.color[0], 0.08f * rib.color[0]);
}

// The shift is given in turns, not in radians or degrees, so 1 is the full circle and must return
// the input.
TEST(FrameInstances, AFullHueTurnKeepsTheColour) {
  const render::frame::math::Vec3 orange{1.0f, 0.2f, 0.0f};
  const auto turned = render::frame::hue_shift(orange, 1.0f);
  EXPECT_NEAR(turned.x, orange.x, 1e-5f);
  EXPECT_NEAR(turned.y, orange.y, 1e-5f);
  EXPECT_NEAR(turned.z, orange.z, 1e-5f);
  // A third of a turn moves red to green; nothing goes below 0.
  const auto third = render::frame::hue_shift({1, 0, 0}, 1.0f / 3.0f);
  EXPECT_NEAR(third.y, 1.0f, 1e-5f);
  EXPECT_GE(render::frame::hue_shift(orange, 0.1f).z, 0.0f);
}

// An element with no particles still fills its block, with the count 0 and the seed of its plan
// entry, so blocks stay in step with the particle elements.
TEST(FrameInstances, ParticlesAlwaysFillABlockAndNeverADraw) {
  sc::Particles dust = particles(0);
  dust.color = 2;
  dust.react = {{Target::Push, Signal::Energy, 2.0f}, {Target::Lift, Signal::Energy, 1.0f}};
  // A static camera has a known position, which makes the push direction computable by hand.
  sc::Scene scene = scene_of({dust}, sc::CameraMode::Static);
  FrameRun frame(scene);
  frame.run(music_at(0.0f));
  EXPECT_TRUE(frame.draws.empty());
  ASSERT_EQ(frame.particles.size(), 1u);
  const ParticleU& block = frame.particles[0];
  EXPECT_EQ(block.misc[1], 0u);
  EXPECT_EQ(block.misc[0], std::get<render::frame::prep::Particles>(frame.plan.preps[0]).seed);
  EXPECT_EQ(block.color, (Vec4{0, 1, 0, 1}));
  // Pushed toward the static camera at (0, 2, 10), lifted by 1.
  const float norm = std::hypot(2.0f, 10.0f);
  // The push is 2 along the unit vector to the camera, of length about 10.2 before scaling: y gets
  // 4 / 10.2 = 0.39 and the lift adds 1, z gets 20 / 10.2 = 1.96.
  EXPECT_NEAR(block.push[1], 2.0f * 2.0f / norm + 1.0f, 1e-5f);
  EXPECT_NEAR(block.push[2], 2.0f * 10.0f / norm, 1e-5f);
}

// The field, the model and the tunnel take 9, 1 and 42 instances, so the draws start at 0, 9 and
// 10. The empty field keeps a draw of length 0 at 52, and the particles have a block but no draw.
TEST(FrameInstances, ListsAreRefilledInPlanOrderKeepingCapacity) {
  sc::Model model = model_at({0, 0, 0});
  FrameRun frame(scene_of({field(9, sc::Layout::Sphere), model, tunnel(3, 10.0f), field(0), particles(5)}));
  frame.instances.reserve(frame.plan.instance_total);
  frame.draws.reserve(8);
  frame.run(music_at(1.0f));
  // The address is taken after the first run, so what is compared is the storage of two successive
  // frames.
  const Instance* storage = frame.instances.data();
  frame.run(music_at(2.0f));
  EXPECT_EQ(frame.instances.data(), storage);
  EXPECT_EQ(frame.instances.size(), frame.plan.instance_total);
  // The 42 come from 70 / 10 = 7 rings with 3 sides and two instances per side.
  EXPECT_EQ(frame.draws, (std::vector<Draw>{{0, 0, 9}, {0, 9, 1}, {0, 10, 42}, {0, 52, 0}}));
  EXPECT_EQ(frame.particles.size(), 1u);
}

}  // namespace
