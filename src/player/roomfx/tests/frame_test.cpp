// What a playing pack shows at each instant.
#include "player/roomfx/frame.hpp"

#include <gtest/gtest.h>

namespace player::roomfx {
namespace {

// Gain is the same in all three channels, so a test can tell from it which grade was chosen.
GradeLayer grade(std::uint64_t from, std::uint64_t to, std::uint64_t fade, float gain) {
  GradeLayer layer;
  layer.from = from;
  layer.to = to;
  layer.fade = fade;
  layer.grade.gain = {gain, gain, gain};
  layer.grade.target = Target::Camera;
  return layer;
}

// With a span of 1,000 to 3,000 and a fade of 300, strength is 150 / 300 = 0.5 both at 1,150 and
// at 2,850. At the two ends it is 0, which is reported as no grade. Without a fade both ends are
// included at full strength, and 3,001 is outside.
TEST(Frame, AGradeFadesInAndOutOverItsSpan) {
  struct Case {
    std::uint64_t fade;
    std::uint64_t t;
    Target target;
    float strength;
  };
  const Case cases[] = {
      {300, 999, Target::None, 0},     {300, 1'000, Target::None, 0},    {300, 1'150, Target::Camera, 0.5f},
      {300, 2'000, Target::Camera, 1}, {300, 2'850, Target::Camera, 0.5f}, {300, 3'000, Target::None, 0},
      {0, 1'000, Target::Camera, 1},   {0, 3'000, Target::Camera, 1},    {0, 3'001, Target::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fade " << c.fade << " at " << c.t);
    Pack pack;
    pack.layers = {grade(1'000, 3'000, c.fade, 2)};
    const FrameState state = frame(pack, c.t);
    EXPECT_EQ(state.grade.target, c.target);
    if (c.target != Target::None) {
      EXPECT_EQ(state.grade.strength, c.strength);
      EXPECT_EQ(state.grade.gain, (Rgb{2, 2, 2}));
    }
  }
}

// At 2,000 and 4,000 the later grade has strength 0, so the first one shows. At 2,150 it is only
// half faded in but already wins outright: gain is 3, not a blend. The sprite between them plays
// no part.
TEST(Frame, TheLaterOfOverlappingGradesWinsWhileItShows) {
  Pack pack;
  pack.layers = {grade(0, 10'000, 0, 1), SpriteLayer{}, grade(2'000, 4'000, 300, 3)};
  const std::pair<std::uint64_t, float> cases[] = {{1'000, 1}, {2'000, 1}, {2'150, 3}, {3'000, 3}, {4'000, 1}};
  for (const auto& [t, gain] : cases) {
    const FrameState state = frame(pack, t);
    EXPECT_EQ(state.grade.gain[0], gain) << t;
    EXPECT_EQ(state.grade.target, Target::Camera) << t;
  }
}

// Easing follows 3u² - 2u³. At 1,250, u is 0.25, which gives 0.1875 - 0.03125 = 0.15625, so the
// scale is 1 + 2 x 0.15625 = 1.3125. Times before the first key or after the last take that key's
// values.
TEST(Frame, CameraKeysAreEasedAndTheEndKeysHold) {
  Pack pack;
  pack.cam = {{1'000, {0, 0, 1}}, {2'000, {1, -1, 3}}};
  const std::pair<std::uint64_t, Cam> cases[] = {
      {0, {0, 0, 1}},          {1'000, {0, 0, 1}},           {1'250, {0.15625f, -0.15625f, 1.3125f}},
      {1'500, {0.5f, -0.5f, 2}}, {2'000, {1, -1, 3}}, {9'000, {1, -1, 3}},
  };
  for (const auto& [t, cam] : cases) EXPECT_EQ(frame(pack, t).camera, cam) << t;
}

TEST(Frame, APackWithoutGradesOrKeysLeavesThePictureAlone) {
  const Pack pack;
  for (const std::uint64_t t : {0ull, 500ull, 1'000'000ull}) {
    const FrameState state = frame(pack, t);
    EXPECT_EQ(state.grade.target, Target::None);
    EXPECT_EQ(state.camera, (Cam{0, 0, 1}));
  }
}

// The same easing as the camera keys: at 1,250 the first point has y = 0.5 x 0.15625 = 0.078125. A
// wrist end has no position to blend and is passed on as it is, and a point equal in both keys
// stays put.
TEST(LinesEnds, PointsAreEasedAndWristsKept) {
  LinesLayer layer;
  layer.to = {kLeftWrist, kRightWrist, kLeftWrist};
  layer.keys = {{1'000, {Point{0, 0}, Wrist{kLeftWrist}, Point{0.5f, 0.5f}}},
                {2'000, {Point{1, 0.5f}, Wrist{kLeftWrist}, Point{0.5f, 0.5f}}}};
  const std::pair<std::uint64_t, std::vector<End>> cases[] = {
      {0, {Point{0, 0}, Wrist{kLeftWrist}, Point{0.5f, 0.5f}}},
      {1'250, {Point{0.15625f, 0.078125f}, Wrist{kLeftWrist}, Point{0.5f, 0.5f}}},
      {1'500, {Point{0.5f, 0.25f}, Wrist{kLeftWrist}, Point{0.5f, 0.5f}}},
      {2'000, {Point{1, 0.5f}, Wrist{kLeftWrist}, Point{0.5f, 0.5f}}},
      {5'000, {Point{1, 0.5f}, Wrist{kLeftWrist}, Point{0.5f, 0.5f}}},
  };
  for (const auto& [t, ends] : cases) EXPECT_EQ(layer.ends_at(t), ends) << t;
}

// With one key there is no pair to blend between, so times before, at and after it give the same
// ends.
TEST(LinesEnds, ASingleKeyHoldsAtEveryTime) {
  LinesLayer layer;
  layer.to = {kRightWrist};
  layer.keys = {{500, {Point{0.25f, 0.75f}}}};
  for (const std::uint64_t t : {0ull, 500ull, 700ull}) EXPECT_EQ(layer.ends_at(t), layer.keys[0].ends) << t;
}

}  // namespace
}  // namespace player::roomfx
