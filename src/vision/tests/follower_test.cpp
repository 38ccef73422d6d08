/*
 * Drives a Follower through a held clock while a scripted detector answers from another thread.
 * The tests pass every time in by hand, so glides and timeouts do not depend on the real clock;
 * the detector's answers do arrive in real time and have to be waited for. The usual path is to
 * script an answer, pump steps until the follower holds that face, then step on and compare
 * windows. The rest covers following switched off, the offer interval, zero sizes and reset.
 */
#include "vision/follow/follower.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "eventually.hpp"
#include "frames.hpp"
#include "start_values.hpp"
#include "vision/testing/scripted_detector.hpp"

namespace {

using namespace std::chrono_literals;
using vision::face::Face;
using vision::follow::Follow;
using vision::follow::Follower;
using vision::follow::Instant;
using player::look::Look;
using player::look::Window;
using vision::testing::eventually;
using vision::testing::ScriptedDetector;

// The live layer over the whole 1080 x 1920 output.
Look layer() { return Look{}; }

using vision::testing::kFace;
using vision::testing::kWhole;
using vision::testing::t0;

class FollowerTest : public ::testing::Test {
 protected:
  // Speed 100 gives the shortest glide, so windows settle within few steps.
  FollowerTest() { follower.set_follow(Follow{true, 42, 100, 12}); }

  // Steps every 100 ms (one picture offered each) until `done` holds. Each
  // step waits until the picture before was seen, so every answer given
  // before reaches the follower within two steps.
  template <typename Fn>
  void pump_until(Fn done) {
    // A hundred steps are ten seconds of the held clock. A failed assertion here leaves only this
    // helper, and the calling test runs on.
    for (int i = 0; i < 100; ++i) {
      now += 100ms;
      // Read before the step: a quick worker could take the new picture before a later reading,
      // and the wait below would then miss it.
      const int seen = detector.pictures();
      follower.step(frame, look, now);
      if (done()) return;
      ASSERT_TRUE(eventually([&] { return detector.pictures() > seen; }));
    }
    FAIL() << "the follower never got there";
  }

  // Declared before the follower because the follower is built from its set-up; members are also
  // destroyed in reverse, so the detector outlives the follower.
  ScriptedDetector detector;
  Follower follower{vision::follow::kLiveInterval, detector.set_up()};
  vcam_core::DecodedFrame frame = vision::testing::black_camera(1920, 1080);
  Look look = layer();
  Instant now = t0;
};

TEST_F(FollowerTest, OffReturnsTheCropWindowWithoutDetecting) {
  struct Case {
    player::look::Crop crop;
    Window window;
  };
  follower.set_follow(Follow{});
  // Crops count in ten-thousandths. 9800 off the left leaves 0.02, which is widened to the least
  // width 0.05 and moved back to x = 1 - 0.05 = 0.95. 3000 and 8000 overlap, so the width is again
  // 0.05, this time from x = 0.3.
  for (const Case& c : {Case{{9800, 0, 0, 0}, {0.95, 0, 0.05, 1}}, Case{{3000, 0, 8000, 0}, {0.3, 0, 0.05, 1}},
                        Case{{0, 0, 0, 0}, kWhole}}) {
    look.crop = c.crop;
    const Window w = follower.step(frame, look, t0);
    EXPECT_NEAR(w.x, c.window.x, 1e-12);
    EXPECT_NEAR(w.w, c.window.w, 1e-12);
    EXPECT_NEAR(w.h, c.window.h, 1e-12);
  }
  EXPECT_FALSE(follower.has_worker());
  EXPECT_FALSE(follower.view());
}

TEST_F(FollowerTest, TheFirstStepIsTheCropWindowEvenWithAFaceFound) {
  detector.answer({kFace});
  // A fresh follower per try, until its first step had the face in hand.
  ASSERT_TRUE(eventually([&] {
    Follower fresh{vision::follow::kLiveInterval, detector.set_up()};
    fresh.set_follow(Follow{true});
    const int seen = detector.pictures();
    fresh.detect(frame, look, t0);
    // A counted picture is not yet a delivered answer, so the step below may still come too early.
    // Such a try returns false and the next one starts with a new follower, since a second step
    // would no longer be the first.
    if (!eventually([&] { return detector.pictures() > seen; })) return false;
    std::this_thread::yield();
    EXPECT_EQ(fresh.step(frame, look, t0 + 10ms), kWhole);
    return fresh.face() == kFace;
  }));
}

TEST_F(FollowerTest, StepsGlideToTheFaceFramingAndArrive) {
  detector.answer({kFace});
  pump_until([&] { return follower.face() == kFace; });
  const Window from = *follower.view();
  const Window next = follower.step(frame, look, now + 33ms);
  // The share is about 0.24, so a window of width 1 would shrink to 1 - 0.524 * 0.24 = 0.874 in
  // this step.
  const double share = 1 - std::exp(-0.033 / 0.12);  // k = 0.76 at speed 100
  EXPECT_NEAR(next.w, from.w + (1 / 2.1 - from.w) * share, 1e-6);
  Window last = next;
  for (int i = 2; i < 60; ++i) last = follower.step(frame, look, now + i * 33ms);
  // Arrived: snapped onto the target, which the face's float height puts a hair off 1 / 2.1.
  EXPECT_NEAR(last.w, 1 / 2.1, 1e-6);
  // Exact equality needs the snap: an exponential glide alone would keep creeping nearer to its
  // target.
  EXPECT_EQ(last, follower.step(frame, look, now + 61 * 33ms));
}

TEST_F(FollowerTest, ASmallMoveKeepsTheFollowedFace) {
  detector.answer({kFace});
  pump_until([&] { return follower.face() == kFace; });
  // 15 % of the face height is 0.03 of the picture height (32.4 pixels).
  const Face moved{kFace.x + 0.01f, kFace.y + 0.02f, kFace.w, kFace.h + 0.02f, 0.5f};
  detector.answer({moved});
  const int answered = detector.pictures();
  // Several more pictures must be seen first, or the old face could still stand merely because the
  // new answer had not arrived.
  pump_until([&] { return detector.pictures() > answered + 3; });
  EXPECT_EQ(follower.face(), kFace);

  // 0.04 is beyond the 0.03 allowed, so this face replaces the followed one.
  const Face far{kFace.x, kFace.y + 0.04f, kFace.w, kFace.h, 0.5f};
  detector.answer({far});
  pump_until([&] { return follower.face() == far; });
}

TEST_F(FollowerTest, AFaceUnconfirmedFor15SecondsIsForgottenAndTheWindowGlidesBack) {
  detector.answer({kFace});
  pump_until([&] { return follower.face() == kFace; });
  const Instant confirmed = now;
  detector.answer({});  // finds nothing: the face keeps its life
  // The checks at 1300 and 1800 ms leave room on both sides of 1.5 s, as an answer already under
  // way may confirm the face a little after `confirmed`.
  pump_until([&] { return now >= confirmed + 1300ms; });
  EXPECT_TRUE(follower.face());
  EXPECT_LT(follower.view()->w, 0.6);
  pump_until([&] { return now >= confirmed + 1800ms; });
  EXPECT_FALSE(follower.face());
  for (int i = 0; i < 100; ++i) follower.step(frame, look, now + i * 33ms);
  EXPECT_EQ(follower.view(), kWhole);
}

TEST_F(FollowerTest, OffersAtMostOncePerInterval) {
  for (Instant now = t0; now < t0 + 1s; now += 10ms) follower.detect(frame, look, now);
  // At least one picture must arrive, or the upper limit would also hold for a follower that never
  // offers.
  ASSERT_TRUE(eventually([&] { return detector.pictures() >= 1; }));
  // Offers at 0, 100, ..., 900 ms: ten at most, fewer when they replaced each other.
  follower.reset();
  EXPECT_LE(detector.pictures(), 10);
}

TEST_F(FollowerTest, ZeroSizesRestOnTheCropWithoutNaN) {
  detector.answer({kFace});
  pump_until([&] { return follower.face() == kFace; });
  // One side is zero at a time, so neither width nor height may be divided by unchecked.
  for (const auto& [w, h] : {std::pair{0u, 1920u}, std::pair{1080u, 0u}}) {
    look.rect.w = w;
    look.rect.h = h;
    const Window window = follower.step(frame, look, now + 33ms);
    EXPECT_TRUE(std::isfinite(window.x) && std::isfinite(window.y) && std::isfinite(window.w) &&
                std::isfinite(window.h));
  }
  vcam_core::DecodedFrame empty;
  // The layer gets its size back, which leaves the empty picture as the sole zero size.
  look = layer();
  const Window window = follower.step(empty, look, now + 66ms);
  EXPECT_TRUE(std::isfinite(window.x) && std::isfinite(window.w));
}

TEST_F(FollowerTest, ResetKeepsTheSettingsAndTheInterval) {
  follower.set_interval(200ms);
  detector.answer({kFace});
  // Stepping with following on comes first, so that reset acts on a follower that has run.
  follower.step(frame, look, t0);
  follower.reset();
  EXPECT_FALSE(follower.has_worker());
  EXPECT_FALSE(follower.view());
  EXPECT_FALSE(follower.face());
  EXPECT_EQ(follower.interval(), 200ms);
  EXPECT_EQ(follower.follow(), (Follow{true, 42, 100, 12}));
}

}  // namespace
