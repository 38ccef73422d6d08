// The stage pose applied to the prepared scene: the unchanged-block
// shortcut, model placement, turning the lights and the light budget.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "render/detail/cine/drive/pose_step.hpp"

namespace {

namespace drive = render::cine::drive;
namespace prep = render::cine::prep;
using core::visuals::Light;
using core::visuals::LightKind;

// Builds one model on element 0 and `lights` equal lights, with light j bound to element j + 1.
// The lists of light data are matched by index, so they must grow together. The model's own yaw
// and the yaw of the first model pose are both 10 degrees.
prep::CineScene posed_scene(std::size_t lights) {
  prep::CineScene scene;
  prep::ModelItem item;
  item.source = core::scene::Model{};
  scene.model_items.push_back(std::move(item));
  scene.model_rows.push_back({.found = true, .element = 0, .position = {1, 2, 3}, .scale = 2.0f});
  scene.model_yaws.push_back(10.0f);
  scene.first_model_pose = {10.0f, 0, 0, 0};
  std::vector<Light> table(lights);
  for (std::size_t j = 0; j < lights; ++j) {
    table[j].position = {2, 1, 0};
    table[j].target = {0, 0, 2};
    scene.light_aims.push_back({table[j].position, table[j].target});
    scene.light_bindings.push_back({.element = 1 + j, .base_intensity = 5.0f});
  }
  // The table is moved away here, so the aims have to be copied out of it in the loop above.
  scene.set_lights(std::move(table));
  return scene;
}

// The reference points into the scene and is valid only while that scene and its item list stay as
// they are.
const core::scene::Transform& placement(const prep::CineScene& scene) {
  return std::get<core::scene::Model>(scene.model_items[0].source).transform;
}

prep::PoseBlock with_element(prep::ElementPose pose, std::size_t element = 0) {
  prep::PoseBlock block;
  block.elements.emplace();
  (*block.elements)[element] = pose;
  return block;
}

TEST(PoseStep, TheSameBlockTwiceChangesNothing) {
  prep::CineScene scene = posed_scene(2);
  const prep::PoseBlock block = with_element({.visible = 0.5f});
  scene.set_pose(block);
  const float lit = scene.lights[0].intensity;
  // The base intensity serves as a probe. If the second call did any work, light 0 would go from 5
  // to 50; it does so only once the block differs. The light is bound to element 1, so the
  // visibility of element 0 has no part in it.
  scene.light_bindings[0].base_intensity = 50.0f;
  scene.set_pose(block);
  EXPECT_EQ(scene.lights[0].intensity, lit);
  scene.set_pose(with_element({.visible = 0.6f}));
  EXPECT_NE(scene.lights[0].intensity, lit);
}

TEST(PoseStep, ModelsArePlacedFromTheirRowAndThePose) {
  // The scale is the row's 2 times the pose's scale times the visibility clamped to 1, so 2 * 1.5
  // * 1 gives 3. All or nothing counts 0.5 and above as fully shown; below that the model shrinks
  // to 0.0001 rather than to zero.
  struct Case {
    const char* name;
    prep::ElementPose pose;
    float scale;
  } const cases[] = {
      {"shown", {.visible = 1.0f, .scale = 1.5f}, 3.0f},
      {"half", {.visible = 0.4f}, 0.8f},
      {"hidden all or nothing", {.visible = 0.4f, .all_or_nothing = true}, 0.0001f},
      {"shown all or nothing", {.visible = 0.5f, .all_or_nothing = true}, 2.0f},
      {"clamped", {.visible = 3.0f}, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prep::CineScene scene = posed_scene(0);
    scene.set_pose(with_element(c.pose));
    EXPECT_FLOAT_EQ(placement(scene).scale, c.scale);
  }
  prep::CineScene scene = posed_scene(0);
  prep::PoseBlock block = with_element({.offset = {0.5f, 0, -1}, .yaw = 5.0f});
  block.model_yaw = 40.0f;
  scene.set_pose(block);
  EXPECT_EQ(placement(scene).position, (std::array{1.5f, 2.0f, 2.0f}));
  // The pose's own 5 degrees, the model's 10, and the stage's turn of 40 - 10 = 30 from the first
  // model's yaw. The offset is added to the row's position unscaled.
  EXPECT_FLOAT_EQ(placement(scene).rotation[1], 5.0f + 10.0f + 30.0f);
}

// The budget is twelve lights, and between equal ones the lower index wins.
TEST(PoseStep, ThirteenEqualLightsDropTheLastByIndex) {
  prep::CineScene scene = posed_scene(13);
  scene.set_pose({});
  std::vector<std::size_t> first_twelve(12);
  std::iota(first_twelve.begin(), first_twelve.end(), 0u);
  EXPECT_EQ(scene.light_order, first_twelve);
}

TEST(PoseStep, ALightOfNoBaseIntensityStaysActiveAndAHiddenOneGoes) {
  prep::CineScene scene = posed_scene(3);
  scene.light_bindings[0].base_intensity = 0.0f;
  // Light 0 hangs on element 1 and light 1 on element 2, and both elements are hidden. Light 0 has
  // a base intensity of 0 and keeps its place all the same; light 1 loses its place because its
  // base of 5 was brought down to 0.
  prep::PoseBlock block = with_element({.visible = 0.0f}, 1);
  (*block.elements)[2] = {.visible = 0.0f};
  scene.set_pose(block);
  EXPECT_EQ(scene.light_order, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(scene.lights[1].intensity, 0.0f);
  EXPECT_EQ(scene.lights[2].intensity, 5.0f);
}

TEST(PoseStep, ALightYawOfTheBaseLeavesTheLightsAndATurnKeepsAPointLightsTarget) {
  prep::CineScene scene = posed_scene(2);
  scene.lights[1].kind = LightKind::Point;
  prep::PoseBlock block;
  block.light_yaw = 10.0f;
  scene.set_pose(block);
  EXPECT_EQ(scene.lights[0].position, (std::array{2.0f, 1.0f, 0.0f}));
  EXPECT_EQ(scene.lights[0].target, (std::array{0.0f, 0.0f, 2.0f}));
  // The turn is the difference from the base yaw of 10, here 90 degrees about the vertical axis.
  // It takes the position (2, 1, 0) to (0, 1, -2) and the target (0, 0, 2) to (2, 0, 0).
  block.light_yaw = 100.0f;
  scene.set_pose(block);
  EXPECT_NEAR(scene.lights[0].position[0], 0.0f, 1e-5f);
  EXPECT_NEAR(scene.lights[0].position[2], -2.0f, 1e-5f);
  EXPECT_NEAR(scene.lights[0].target[0], 2.0f, 1e-5f);
  EXPECT_EQ(scene.lights[1].target, (std::array{0.0f, 0.0f, 2.0f}));
}

TEST(PoseTransform, AFollowLightNeverTurns) {
  // The same 90 degrees would move both points of a light that does not follow.
  const drive::LightPlace place = drive::pose_transform(true, LightKind::Spot, {1, 0, 0}, {0, 0, 1}, {}, 90.0f);
  EXPECT_EQ(place, (drive::LightPlace{{1, 0, 0}, {0, 0, 1}}));
}

TEST(LightBudget, InsertionAndMergeSortKeepTheSameOrder) {
  for (const std::size_t n : {13u, 20u, 21u, 40u}) {
    SCOPED_TRACE(n);
    std::vector<Light> lights(n);
    for (std::size_t j = 0; j < n; ++j) {
      lights[j].priority = static_cast<std::int32_t>(j % 4);
      lights[j].shadow = j % 7 == 3;
    }
    std::vector<std::size_t> all(n);
    std::iota(all.begin(), all.end(), 0u);
    std::vector<std::size_t> want = all;
    // The reference result comes from a stable sort from the highest key down, so equal keys stay
    // in index order. The best twelve are then put back in index order, which is how the budget
    // returns them. Priorities repeat every four lights, which makes for many ties.
    std::ranges::stable_sort(want, std::ranges::greater{}, [&](std::size_t j) { return drive::light_key(lights[j]); });
    want.resize(12);
    std::ranges::sort(want);
    EXPECT_EQ(drive::budget_lights(all, lights), want);
  }
}

}  // namespace
