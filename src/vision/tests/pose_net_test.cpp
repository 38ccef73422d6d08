// The pose tracker end to end on the real pose net.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eventually.hpp"
#include "frames.hpp"
#include "net_files.hpp"
#include "start_values.hpp"
#include "vision/pose/poser.hpp"

namespace {

using namespace std::chrono_literals;
using vision::pose::Instant;
using vision::pose::Joint;
using vision::pose::Poser;
using vision::testing::eventually;
using vision::testing::stderr_of;

using vision::testing::t0;
constexpr float kCellToFraction = 1365.0f / 65536;  // one of the net's 48 head cells, as a fraction

// Zero weights with chosen head biases: the centre weights peak at cell
// (24, 24) and no keypoint is regressed away from it, so every keypoint lands
// on that cell moved by its own offset bias, scored by its heat bias.
std::vector<std::byte> analytic_pose_weights() {
  std::vector<float> heat(17, -16.0f);
  // Seen: the nose, the eyes, the shoulders, the elbows and the wrists.
  for (const std::size_t k : std::initializer_list<std::size_t>{0, 1, 2, 5, 6, 7, 8, 9, 10}) heat[k] = 2.0f;
  std::vector<float> offsets(34, 0.0f);                  // (rows, columns) per keypoint
  const auto place = [&](std::size_t k, float dy, float dx) { offsets[2 * k] = dy, offsets[2 * k + 1] = dx; };
  place(0, -12, 0);
  place(1, -13, -2);
  place(2, -13, 2);
  place(5, -4, -6);
  place(6, -4, 6);
  place(7, 4, -8);
  place(8, 4, 8);
  place(9, -2, -12);
  place(10, -2, 12);
  std::vector<float> centre(48 * 48, 0.0f);
  centre[24 * 48 + 24] = 1.0f;
  return vision::testing::analytic_weights(tinynet::nets::movenet::tensor_table(),
                                       {{"pw44.b", heat}, {"pw46.b", offsets}, {"center.w", centre}});
}

float at_cell(float offset) { return (24 + offset) * kCellToFraction; }

// Steps with the frame every 40 ms for two seconds of the held clock; tells
// whether any point was ever shown.
bool any_point(Poser& poser, const vcam_core::DecodedFrame& frame) {
  bool shown = false;
  for (Instant now = t0; now < t0 + 2s; now += 40ms) {
    poser.step(&frame, {}, now);
    for (const auto& point : poser.pose().points) shown |= point.strength > 0;
  }
  return shown;
}

TEST(PoseNet, KeypointsOfAKnownNetBecomeTheBodyPointsAndHands) {
  Poser poser(vision::pose::net_set_up(analytic_pose_weights()));
  poser.set_on(true);
  const vcam_core::DecodedFrame frame = vision::testing::bgra_camera(720, 720, {90, 120, 150, 255});
  poser.step(&frame, {}, t0);
  ASSERT_TRUE(eventually([&] {
    poser.step(nullptr, {}, t0);
    return poser.result_time() == t0;
  }));

  const float score = 1 / (std::exp(-2.0f) + 1);
  const auto& pose = poser.pose();
  const auto expect_at = [&](const vision::pose::Point& point, float dx, float dy) {
    EXPECT_NEAR(point.x, at_cell(dx), 1e-5);
    EXPECT_NEAR(point.y, at_cell(dy), 1e-5);
    EXPECT_NEAR(point.strength, score, 1e-5);
  };
  expect_at(pose.points[Joint::head], (0 - 2 + 2) / 3.0f, (-12 - 13 - 13) / 3.0f);  // the ears are not seen
  expect_at(pose.points[Joint::shoulder_l], -6, -4);
  expect_at(pose.points[Joint::elbow_r], 8, 4);
  expect_at(pose.points[Joint::wrist_l], -12, -2);
  expect_at(pose.hand_l, -12 + 0.74f * (-12 + 8), -2 + 0.74f * (-2 - 4));
  expect_at(pose.hand_r, 12 + 0.74f * (12 - 8), -2 + 0.74f * (-2 - 4));
  EXPECT_NEAR(*poser.shoulder_width(), 12 * kCellToFraction * 1080, 1e-2);
}

TEST(PoseNet, ABrokenWeightsFileWritesOneLineAndNeverAnswers) {
  const auto threads = std::make_shared<base::ThreadKeeper>();
  Poser poser(vision::pose::net_set_up(std::vector<std::byte>(64, std::byte{0x5a})), threads);
  poser.set_on(true);
  const vcam_core::DecodedFrame frame = vision::testing::black_camera(1280, 720);
  bool shown = true;
  EXPECT_EQ(stderr_of(*threads, [&] { shown = any_point(poser, frame); }), "room effects: the pose net did not load: BadMagic\n");
  EXPECT_FALSE(shown);
  EXPECT_FALSE(poser.result_time());
}

}  // namespace
