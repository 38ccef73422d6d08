#include "vision/pose/poser.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "eventually.hpp"
#include "frames.hpp"
#include "scripted_pose.hpp"
#include "start_values.hpp"

namespace {

using namespace std::chrono_literals;
using player::look::Look;
using vision::pose::Euro;
using vision::pose::Instant;
using vision::pose::Joint;
using vision::pose::Point;
using vision::pose::Pose;
using vision::pose::Poser;
using vision::pose::Vec2;
using tinynet::nets::movenet::Keypoint;
using tinynet::nets::movenet::Keypoints;
using vision::testing::eventually;

using vision::testing::t0;

// Movenet's keypoint numbers of the tracked body points.
enum Kp : std::size_t { nose = 0, eye_l = 1, eye_r = 2, shoulder_l = 5, shoulder_r = 6, elbow_l = 7,
                        elbow_r = 8, wrist_l = 9, wrist_r = 10, hip_l = 11, hip_r = 12 };

struct Seen {
  Kp kp;
  float x, y;  // fractions of the 192 x 192 net input
  float score = 0.9f;
};

Keypoints keypoints(std::initializer_list<Seen> seen) {
  Keypoints out{};
  for (const Seen& s : seen) out[s.kp] = Keypoint{s.y, s.x, s.score};
  return out;
}

void expect_point(const Point& point, float x, float y, float strength) {
  EXPECT_NEAR(point.x, x, 1e-5);
  EXPECT_NEAR(point.y, y, 1e-5);
  EXPECT_NEAR(point.strength, strength, 1e-6);
}

class PoserTest : public ::testing::Test {
 protected:
  PoserTest() { poser.set_on(true); }

  // Offers the frame at `at` with the body the net will find, and steps at
  // that time until the result is in.
  void feed(std::initializer_list<Seen> seen, Instant at) {
    script.answer(keypoints(seen));
    poser.step(&frame, look, at);
    ASSERT_EQ(poser.last_offer(), at);
    ASSERT_TRUE(eventually([&] {
      poser.step(nullptr, look, at);
      return poser.result_time() == at;
    }));
  }
  const Pose& at(Instant now) {
    poser.step(nullptr, look, now);
    return poser.pose();
  }

  vision::testing::ScriptedPose script;
  std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>();
  Poser poser{script.set_up(), threads};
  // A square camera: the picture fills the net input, so net fractions are picture fractions.
  vcam_core::DecodedFrame frame = vision::testing::black_camera(640, 640);
  Look look;
};

TEST_F(PoserTest, TheHeadIsTheMeanOfTheFaceKeypointsOnly) {
  feed({{nose, 0.5f, 0.25f, 0.9f}, {eye_l, 0.375f, 0.125f, 0.6f}, {eye_r, 0.75f, 0.125f, 0.2f},
        {hip_l, 0.5f, 0.875f, 0.95f}, {hip_r, 0.625f, 0.875f, 0.95f}},
       t0);
  // The right eye scores too low; the hips are no part of the head.
  expect_point(poser.pose().points[Joint::head], 0.4375f, 0.1875f, 0.9f);
  expect_point(poser.pose().points[Joint::shoulder_l], 0, 0, 0);

  // No face keypoint good enough: the head keeps its sighting and fades.
  feed({{nose, 0.5f, 0.5f, 0.29f}, {hip_l, 0.5f, 0.875f, 0.95f}}, t0 + 100ms);
  expect_point(poser.pose().points[Joint::head], 0.4375f, 0.1875f, 0.9f);
  EXPECT_NEAR(at(t0 + 750ms).points[Joint::head].strength, 0.45f, 1e-6);
}

TEST_F(PoserTest, PointsShowWholeFor06SecondsAndFadeOutBy09) {
  feed({{wrist_l, 0.25f, 0.5f, 0.8f}}, t0);
  struct Case {
    std::chrono::milliseconds after;
    float strength;
  };
  for (const Case c : {Case{0ms, 0.8f}, Case{600ms, 0.8f}, Case{750ms, 0.4f}, Case{899ms, 0.8f / 300},
                       Case{900ms, 0}, Case{2s, 0}}) {
    SCOPED_TRACE(c.after.count());
    const Pose& pose = at(t0 + c.after);
    EXPECT_NEAR(pose.points[Joint::wrist_l].strength, c.strength, 1e-6);
    EXPECT_NEAR(pose.hand_l.strength, c.strength, 1e-6);
    EXPECT_EQ(pose.points[Joint::wrist_r].strength, 0);
  }
  EXPECT_TRUE(poser.has_worker()) << "still wanted";
}

TEST_F(PoserTest, AWristSeenWithin09SecondsContinuesItsTrackAndLaterRestarts) {
  const Vec2 a{270, 540}, b{405, 540};  // pose units of (0.25, 0.5) and (0.375, 0.5)
  struct Case {
    std::chrono::milliseconds gap;
    bool continues;
  };
  for (const Case c : {Case{800ms, true}, Case{950ms, false}}) {
    SCOPED_TRACE(c.gap.count());
    Poser fresh{script.set_up()};
    std::swap(poser, fresh);
    poser.set_on(true);
    feed({{wrist_l, 0.25f, 0.5f}}, t0);
    feed({{wrist_l, 0.375f, 0.5f}}, t0 + c.gap);
    // Shown a while later, led on by its velocity for at most 0.1 s.
    const Point shown = at(t0 + c.gap + 300ms).points[Joint::wrist_l];
    Vec2 expected = b;
    if (c.continues) {
      Euro euro;
      euro.step(a, t0);
      const Vec2 filtered = euro.step(b, t0 + c.gap);
      const Vec2 velocity = (filtered - a) / std::chrono::duration<float>(c.gap).count();
      expected = filtered + velocity * 0.1f;
      EXPECT_GT(std::abs(expected.x - b.x), 1.0f);
    }
    expect_point(shown, expected.x / 1080, expected.y / 1080, 0.9f);
  }
}

TEST_F(PoserTest, WristSpeedsAreInShoulderWidthsAndTwoHundredSeventyUnitsWithoutShoulders) {
  struct Case {
    const char* name;
    bool shoulders;
    float scale;
  };
  for (const Case c : {Case{"no shoulders", false, 270}, Case{"shoulders half the picture apart", true, 540}}) {
    SCOPED_TRACE(c.name);
    Poser fresh{script.set_up()};
    std::swap(poser, fresh);
    poser.set_on(true);
    if (c.shoulders) {
      feed({{shoulder_l, 0.25f, 0.25f}, {shoulder_r, 0.75f, 0.25f}, {wrist_l, 0.25f, 0.5f}}, t0);
      EXPECT_EQ(poser.shoulder_width(), 540.0f);
    } else {
      feed({{wrist_l, 0.25f, 0.5f}}, t0);
      EXPECT_FALSE(poser.shoulder_width());
    }
    feed({{wrist_l, 0.375f, 0.5f}}, t0 + 100ms);
    Euro euro;
    euro.step({270, 540}, t0);
    const float moved = (euro.step({405, 540}, t0 + 100ms) - Vec2{270, 540}).length();
    const float speed = (1 - std::exp(-1.0f)) * moved / c.scale / 0.1f;
    EXPECT_NEAR(poser.pose().wrist_speeds[0], speed, 1e-4 * speed);
    EXPECT_EQ(poser.pose().wrist_speeds[1], 0);
    // A wrist not seen in a result has no speed.
    feed({{wrist_r, 0.5f, 0.5f}}, t0 + 200ms);
    EXPECT_EQ(poser.pose().wrist_speeds[0], 0);
  }
}

TEST_F(PoserTest, HandsLie074ForearmsBeyondTheWrists) {
  frame = vision::testing::black_camera(1920, 1080);  // letterboxed at (0, 42), 192 x 108: aspect 16:9
  const auto net_y = [](float y) { return (42 + y * 108) / 192; };
  feed({{elbow_l, 0.25f, net_y(0.5f)}, {wrist_l, 0.375f, net_y(0.25f)}, {elbow_r, 0.75f, net_y(0.75f)},
        {wrist_r, 0.625f, net_y(0.875f)}},
       t0);
  const Pose& pose = poser.pose();
  expect_point(pose.points[Joint::wrist_l], 0.375f, 0.25f, 0.9f);
  expect_point(pose.hand_l, 0.375f + 0.74f * 0.125f, 0.25f - 0.74f * 0.25f, 0.9f);
  expect_point(pose.hand_r, 0.625f - 0.74f * 0.125f, 0.875f + 0.74f * 0.125f, 0.9f);

  // The elbows unseen: the forearms last measured still place the hands.
  feed({{wrist_l, 0.5f, net_y(0.5f)}}, t0 + 100ms);
  const Point wrist = pose.points[Joint::wrist_l];
  expect_point(pose.hand_l, wrist.x + 0.74f * 0.125f, wrist.y - 0.74f * 0.25f, 0.9f);
}

TEST_F(PoserTest, PortraitAndLandscapeCamerasGiveFractionsOfTheUprightPicture) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::uint16_t rotation;
    float kx, ky;  // where the net finds the point at (0.25, 0.75) of the upright picture
  };
  const Case cases[] = {
      {"landscape", 1920, 1080, 0, 0.25f, (42 + 0.75f * 108) / 192},
      {"portrait", 1080, 1920, 0, (42 + 0.25f * 108) / 192, 0.75f},
      {"landscape turned a quarter", 1920, 1080, 90, (42 + 0.25f * 108) / 192, 0.75f},
  };
  Instant now = t0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Poser fresh{script.set_up()};
    std::swap(poser, fresh);
    poser.set_on(true);
    frame = vision::testing::black_camera(c.width, c.height);
    look.rotation = c.rotation;
    feed({{shoulder_l, c.kx, c.ky}}, now += 1s);
    expect_point(poser.pose().points[Joint::shoulder_l], 0.25f, 0.75f, 0.9f);
  }
}

TEST_F(PoserTest, OffersAtMostEvery33MillisecondsWithTheOfferTime) {
  poser.step(&frame, look, t0);
  poser.step(&frame, look, t0 + 20ms);
  EXPECT_EQ(poser.last_offer(), t0);
  poser.step(&frame, look, t0 + 40ms);
  EXPECT_EQ(poser.last_offer(), t0 + 40ms);
  const vcam_core::DecodedFrame sliver = vision::testing::black_camera(640, 1);
  poser.step(&sliver, look, t0 + 80ms);
  poser.step(nullptr, look, t0 + 120ms);
  EXPECT_EQ(poser.last_offer(), t0 + 40ms);
  // The picture's time stamp comes back with its keypoints.
  EXPECT_TRUE(eventually([&] {
    poser.step(nullptr, look, t0 + 120ms);
    return poser.result_time() == t0 + 40ms;
  }));
}

TEST_F(PoserTest, TurnedOffItKeepsTheWorkerUntilEveryPointHasFadedThenResets) {
  feed({{shoulder_l, 0.25f, 0.25f}, {shoulder_r, 0.75f, 0.25f}, {wrist_l, 0.25f, 0.5f}}, t0);
  feed({{wrist_l, 0.375f, 0.5f}}, t0 + 400ms);
  poser.set_on(false);
  poser.step(&frame, look, t0 + 950ms);
  EXPECT_EQ(poser.last_offer(), t0 + 400ms) << "no offers once off";
  EXPECT_TRUE(poser.has_worker());
  EXPECT_EQ(poser.pose().points[Joint::shoulder_l].strength, 0) << "the shoulders have faded";
  EXPECT_GT(poser.pose().points[Joint::wrist_l].strength, 0);
  EXPECT_GT(at(t0 + 1299ms).points[Joint::wrist_l].strength, 0);
  EXPECT_TRUE(poser.has_worker());

  EXPECT_EQ(at(t0 + 1300ms), Pose{});
  EXPECT_FALSE(poser.has_worker());
  EXPECT_FALSE(poser.result_time());
  EXPECT_FALSE(poser.shoulder_width());
  EXPECT_TRUE(eventually([&] { return threads->unjoined() == 0; }));

  // Wanted again: the old body is forgotten, a new track starts from rest.
  poser.set_on(true);
  feed({{wrist_l, 0.5f, 0.5f}}, t0 + 1400ms);
  expect_point(poser.pose().points[Joint::wrist_l], 0.5f, 0.5f, 0.9f);
}

}  // namespace
