// The classic draw plan: seeded samples, counts and the fog distance.
#include "render/detail/frame/prep.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/splitmix.hpp"
#include "frame_scenes.hpp"

namespace {

using namespace frame_scenes;
using render::frame::PreparedScene;
using render::frame::prepare_scene_elements;
namespace frame_prep = render::frame::prep;

// SplitMix64 adds this constant to its state once per draw, so a state that starts at 0 reads n *
// kStep, modulo 2^64, after n draws.
constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15ull;

PreparedScene plan_of(const sc::Scene& scene, float density = 1.0f) {
  return prepare_scene_elements(scene, {}, density);
}

TEST(FrameSeeds, FollowTheSplitMixStream) {
  // The first outputs of SplitMix64 started at 0, as published.
  EXPECT_EQ(core::stream_draw(0, 1), 0xe220a8397b1dcdafull);
  EXPECT_EQ(core::stream_draw(0, 2), 0x6e789e6aa1b965f4ull);
  EXPECT_EQ(core::stream_draw(0, 3), 0x06c45d188009454full);
  // Small keys land in the seed's high half.
  EXPECT_EQ(render::frame::element_seed(42, 3), core::splitmix64(42 ^ (std::uint64_t{3} << 32)));
  // Just the top 24 bits reach the float: all ones give 1 - 2^-24, never 1, while 0xFFFFFFFFFF
  // fills the 40 bits below them and gives 0.
  EXPECT_EQ(core::unit_float(~std::uint64_t{0}), 1.0f - 0x1p-24f);
  EXPECT_EQ(core::unit_float(0xFFFFFFFFFFull), 0.0f);
}

TEST(FrameSeeds, SamplesTakeSevenDrawsEachAndStayInShape) {
  std::uint64_t state = 0;
  const auto samples = render::frame::collect_element_parts(state, 50);
  // 50 samples at seven draws make 350 steps; the product wraps modulo 2^64 exactly as the state
  // does.
  EXPECT_EQ(state, 50 * 7 * kStep);
  ASSERT_EQ(samples.size(), 50u);
  EXPECT_FLOAT_EQ(samples[0].phase, 6.2831855f * core::unit_float(0xe220a8397b1dcdafull));
  for (const auto& s : samples) {
    EXPECT_NEAR(std::hypot(s.axis[0], s.axis[1], s.axis[2]), 1.0f, 1e-5f);
    EXPECT_LE(std::hypot(s.point[0], s.point[1], s.point[2]), 1.0f + 1e-6f);
    EXPECT_GE(s.phase, 0.0f);
    EXPECT_LT(s.phase, 6.2831855f);
  }
}

TEST(FramePlan, EmptySceneDrawsNothingAndKeepsAFogFloor) {
  struct Row {
    sc::CameraMode mode;
    float distance;
    float fog;
  };
  // An empty scene counts as extent 1. Orbit adds the camera distance, so 10 gives 1.3 * 11 =
  // 14.3, while 2 gives 3.9 and is lifted to the floor of 8. Fly leaves the distance out and lands
  // on the floor too.
  for (const Row& row : {Row{sc::CameraMode::Orbit, 10.0f, 1.3f * 11.0f}, Row{sc::CameraMode::Orbit, 2.0f, 8.0f},
                         Row{sc::CameraMode::Fly, 10.0f, 8.0f}}) {
    sc::Scene scene = scene_of({}, row.mode);
    scene.camera.distance = row.distance;
    const PreparedScene plan = plan_of(scene);
    EXPECT_TRUE(plan.preps.empty());
    EXPECT_FALSE(plan.any);
    EXPECT_EQ(plan.instance_total, 0u);
    EXPECT_FLOAT_EQ(plan.fog, row.fog) << row.distance;
  }
}

TEST(FramePlan, FieldCountsAndExtent) {
  struct Row {
    std::uint32_t count;
    float density;
    std::size_t samples;
  };
  // A count above 0 keeps at least one sample: 5 * 0.01 = 0.05 gives 1. Halves go up, 2.5 to 3, so
  // rounding to even would fail here. Count 0 stays 0 but still gets its entry and sets `any`.
  for (const Row& row : {Row{0, 1.0f, 0}, Row{5, 0.01f, 1}, Row{3, 1.0f, 3}, Row{3, 0.5f, 2}, Row{10, 0.25f, 3}}) {
    const PreparedScene plan = plan_of(scene_of({field(row.count)}), row.density);
    ASSERT_EQ(plan.preps.size(), 1u);
    const auto& entry = std::get<frame_prep::Field>(plan.preps[0]);
    EXPECT_EQ(entry.samples.size(), row.samples) << row.count << " x " << row.density;
    EXPECT_EQ(plan.instance_total, row.samples);
    EXPECT_TRUE(plan.any);
  }
  // One sample measures by its size, several by the radius.
  sc::Field single = field(1);
  // The reach is size 20 times scale 2 plus 5, the length of (3, 0, 4): 45, and a fog of 58.5.
  // With two samples below, the size drops out and the reach is 10.2.
  single.size = 20.0f;
  single.transform.scale = 2.0f;
  single.transform.position = {3.0f, 0.0f, 4.0f};
  sc::Scene scene = scene_of({single});
  scene.camera.distance = 0.0f;
  EXPECT_FLOAT_EQ(plan_of(scene).fog, 1.3f * (20.0f * 2.0f + 5.0f));
  single.count = 2;
  scene = scene_of({single});
  scene.camera.distance = 0.0f;
  EXPECT_FLOAT_EQ(plan_of(scene).fog, 1.3f * (2.0f * 1.3f * 2.0f + 5.0f));
}

TEST(FramePlan, TunnelSidesAndRings) {
  struct Row {
    std::uint32_t sides;
    float spacing;
    std::uint64_t instances;
  };
  // Sides are held to 3..64. Rings are 70 divided by the spacing, rounded up: 0.3 gives 233.3, so
  // 234. Zero and negative spacings give 280 rings, as 0.25 would, and 1e30 still gives one. Each
  // side of a ring counts two instances.
  for (const Row& row : {Row{0, 1.0f, 3 * 70 * 2}, Row{1, 1.0f, 3 * 70 * 2}, Row{2, 1.0f, 3 * 70 * 2},
                         Row{3, 1.0f, 3 * 70 * 2}, Row{100, 1.0f, 64 * 70 * 2}, Row{8, 0.0f, 8 * 280 * 2},
                         Row{8, -3.0f, 8 * 280 * 2}, Row{8, 0.3f, 8 * 234 * 2}, Row{8, 1e30f, 8 * 1 * 2}}) {
    sc::Scene scene = scene_of({tunnel(row.sides, row.spacing)});
    scene.camera.distance = 2.0f;
    const PreparedScene plan = plan_of(scene);
    EXPECT_EQ(plan.instance_total, row.instances) << row.sides << " " << row.spacing;
    EXPECT_FLOAT_EQ(plan.fog, 1.3f * (42.0f + 2.0f));
  }
}

TEST(FramePlan, ParticlesKeepTheirSlotAtCountZero) {
  // 3 * 0.1 = 0.3 rounds to 0 particles; the minimum of one that fields have does not apply. Both
  // empty systems still count in particle_systems.
  const PreparedScene plan = plan_of(scene_of({particles(3), particles(0), field(2)}), 0.1f);
  ASSERT_EQ(plan.preps.size(), 3u);
  EXPECT_EQ(std::get<frame_prep::Particles>(plan.preps[0]).count, 0u);
  EXPECT_EQ(std::get<frame_prep::Particles>(plan.preps[1]).count, 0u);
  EXPECT_EQ(plan.particle_systems, 2u);
  const std::uint64_t seed = render::frame::element_seed(42, 0);
  EXPECT_EQ(std::get<frame_prep::Particles>(plan.preps[0]).seed, static_cast<std::uint32_t>((seed >> 32) ^ seed));
}

TEST(FramePlan, SamplesDependOnSeedAndElementPosition) {
  // `at` counts drawn entries, not scene elements. The samples are returned by value because the
  // plan is a temporary that ends with the call.
  auto samples = [](const sc::Scene& scene, std::size_t at) {
    return std::get<frame_prep::Field>(plan_of(scene).preps.at(at)).samples;
  };
  const sc::Scene base = scene_of({field(8)});
  EXPECT_EQ(samples(base, 0), samples(base, 0));

  sc::Scene reseeded = base;
  reseeded.seed = 43;
  EXPECT_NE(samples(reseeded, 0), samples(base, 0));

  // A light is not drawn here, but it moves the field to element index 1.
  const sc::Scene behind_light = scene_of({core::visuals::Light{}, field(8)});
  const PreparedScene plan = plan_of(behind_light);
  ASSERT_EQ(plan.preps.size(), 1u);
  EXPECT_EQ(std::get<frame_prep::Field>(plan.preps[0]).element, 1u);
  EXPECT_NE(std::get<frame_prep::Field>(plan.preps[0]).samples, samples(base, 0));
}

TEST(FramePlan, ModelSlotsComeFromTheCallerByElementIndex) {
  sc::Model model;
  model.src = "a.glb";
  model.transform.position = {0.0f, 30.0f, 0.0f};
  model.transform.scale = 2.0f;
  const sc::Scene scene = scene_of({field(1), model});
  // One slot per scene element, in element order: the field takes 7 although it is no model.
  const std::vector<std::size_t> slots{7, 9};
  const PreparedScene plan = prepare_scene_elements(scene, slots, 1.0f);
  EXPECT_EQ(std::get<frame_prep::Field>(plan.preps[0]).model_slot, 7u);
  EXPECT_EQ(std::get<frame_prep::Model>(plan.preps[1]).model_slot, 9u);
  EXPECT_EQ(plan.instance_total, 2u);
  // The model reaches 30 + 2 = 32, and the nearer field adds nothing to that. The 10 is the camera
  // distance, which scene_of leaves at its default.
  EXPECT_FLOAT_EQ(plan.fog, 1.3f * (32.0f + 10.0f));
  // A palette entry that is no colour is white.
  sc::Scene odd = scene;
  odd.palette = {"nope"};
  EXPECT_EQ(plan_of(odd).colors, (std::vector<sc::LinearRgb>{{1.0f, 1.0f, 1.0f}}));
}

}  // namespace
