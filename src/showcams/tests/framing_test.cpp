// The crop tracker at chosen times: targets per framing, the dead zone, the
// step cap, the spring and the sighting's life.
#include <gtest/gtest.h>

#include <cmath>

#include "showcams/framing.hpp"

namespace showcams::framing {
namespace {

constexpr std::uint64_t kSecond = 1'000'000;
constexpr double kA = 1080.0 / 1920.0;  // the output's width : height
constexpr double kFullH = 1080;          // tallest portrait crop of 1920 x 1080
// (1920 − 607.5) / 2 = 656.25, the left edge of a centred full-height crop.
constexpr double kCentredX = (1920 - kA * kFullH) / 2;

// The width is set equal to the height; the tracker uses just the centre and the height of a box.
Sighting face(double cx, double cy, double h) { return {.has_box = true, .box = {cx, cy, h, h}}; }
Sighting hands(std::vector<Point> points) { return {.points = std::move(points)}; }

// `what` names the case in a failure, as many cases share these lines.
void expect_crop(const Crop& got, const Crop& wanted, const char* what) {
  EXPECT_NEAR(got.x, wanted.x, 1e-9) << what;
  EXPECT_NEAR(got.y, wanted.y, 1e-9) << what;
  EXPECT_NEAR(got.w, wanted.w, 1e-9) << what;
  EXPECT_NEAR(got.h, wanted.h, 1e-9) << what;
}

TEST(Tracker, TheFirstStepJumpsToTheTargetOfEachFraming) {
  // Face: height 1920 × box h / (0.6 × 640), the box centre at the anchor's centre.
  // Hands: the points' spread × 1.8, at least half the output height.
  struct Case {
    const char* what;
    Framing framing;
    std::optional<Sighting> seen;
    Crop crop;
  };
  // The clamps at work: a face 20 high asks for a crop of 100 and gets 960. Hands 100 apart both
  // ways ask for 100 × 1.8 / 0.5625 = 320 and also get 960. The face at x 1900 would start its
  // crop at 1618.75 but is held at 1920 − 562.5 = 1357.5.
  const std::vector<Case> cases{
      {"wide without a sighting", Framing::Wide, std::nullopt, {kCentredX, 0, kA * kFullH, kFullH}},
      {"wide follows the face", Framing::Wide, face(700, 540, 100), {700 - kA * kFullH / 2, 0, kA * kFullH, kFullH}},
      {"wide at the left edge", Framing::Wide, face(10, 540, 100), {0, 0, kA * kFullH, kFullH}},
      {"face", Framing::Face, face(960, 400, 200), {960 - 0.5 * 562.5, 400 - 680.0 / 1920 * 1000, 562.5, 1000}},
      {"face low in the picture", Framing::Face, face(960, 540, 200), {960 - 0.5 * 562.5, 1080 - 1000, 562.5, 1000}},
      {"small face keeps half the output", Framing::Face, face(960, 400, 20),
       {960 - 0.5 * 540, 400 - 680.0 / 1920 * 960, 540, 960}},
      {"face at the right edge", Framing::Face, face(1900, 400, 200), {1920 - 562.5, 400 - 680.0 / 1920 * 1000, 562.5, 1000}},
      {"face without a box is centred", Framing::Face, hands({{100, 100}}), {kCentredX, 0, kA * kFullH, kFullH}},
      {"hands spread tall, at the bottom edge", Framing::Hands, hands({{800, 375}, {1100, 925}}),
       {950 - kA * 990 / 2, 1080 - 990, kA * 990, 990}},
      {"hands spread wide", Framing::Hands, hands({{700, 500}, {1300, 540}}),
       {1000 - kA * 1080 * 0.5, 0, kA * 1080, 1080}},
      {"hands close together", Framing::Hands, hands({{900, 500}, {1000, 600}}), {950 - 270, 550 - 480, 540, 960}},
      {"hands without points are centred", Framing::Hands, face(100, 100, 100), {kCentredX, 0, kA * kFullH, kFullH}},
      {"stage", Framing::Stage, face(100, 100, 300), {kCentredX, 0, kA * kFullH, kFullH}},
  };
  for (const auto& c : cases) {
    // A new tracker for each case, because only a first step jumps; later ones would follow the
    // spring.
    Tracker tracker(c.framing, {1920, 1080});
    // The clock may start anywhere: the first step has no earlier time to measure from.
    expect_crop(tracker.step(c.seen, 5 * kSecond), c.crop, c.what);
  }
}

// A frame 720 high is below the 1056 needed to zoom, so the face is ignored and the crop is
// centred, with x at (1280 − 405) / 2 = 437.5.
TEST(Tracker, ASmallFrameNeverZooms) {
  Tracker tracker(Framing::Face, {1280, 720});
  expect_crop(tracker.step(face(640, 360, 100), 0), {(1280 - kA * 720) / 2, 0, kA * 720, 720}, "720p face");
}

TEST(Tracker, AMoveInsideTheDeadZoneKeepsTheTarget) {
  Tracker tracker(Framing::Face, {1920, 1080});
  const Crop first = tracker.step(face(960, 400, 200), 0);
  // 4 % of the crop height of 1000 is 40 pixels.
  const Crop small = tracker.step(face(999, 430, 200), kSecond);
  // Both shifts are under 40, so the crop stays put although a full second has passed.
  expect_crop(small, first, "39 px across, 30 px down");
  // Measured from the kept target at 960 this is 41 pixels. Had the move to 999 been accepted, it
  // would be just 2 across, inside the zone.
  const Crop large = tracker.step(face(1001, 400, 200), 2 * kSecond);
  EXPECT_GT(large.x, first.x);
}

TEST(Tracker, TheSpringAdvancesAtMostAQuarterSecondPerStep) {
  // Each call uses its own tracker, so every measurement starts from rest at the same place.
  // `pause` is the time between the two steps, since the first is at 0.
  const auto moved = [](std::uint64_t pause) {
    Tracker tracker(Framing::Wide, {1920, 1080});
    (void)tracker.step(face(700, 540, 100), 0);
    return tracker.step(face(1200, 540, 100), pause).x;
  };
  const double start = 700 - kA * kFullH / 2;
  const double goal = 1200 - kA * kFullH / 2;
  // A critically damped spring from rest: the distance left is d (1 + 6t) e^(−6t).
  const auto left_after = [&](double t) { return (start - goal) * (1 + 6 * t) * std::exp(-6 * t); };
  // After 0.25 seconds the share left is 2.5 × e^(−1.5), about 0.56, so some 279 of the 500 pixels
  // remain. The pause of 2 seconds must give the same because of the cap.
  EXPECT_NEAR(moved(2 * kSecond), goal + left_after(0.25), 1e-9);
  EXPECT_NEAR(moved(250'000), goal + left_after(0.25), 1e-9);
  // Below the cap the real time counts: 1.6 × e^(−0.6) leaves about 0.88 of the way.
  EXPECT_NEAR(moved(100'000), goal + left_after(0.1), 1e-9);
  EXPECT_NEAR(moved(0), start, 1e-9) << "no time, no move";
}

TEST(Tracker, TheSpringSettlesOnTheTarget) {
  Tracker tracker(Framing::Wide, {1920, 1080});
  (void)tracker.step(face(700, 540, 100), 0);
  Crop crop;
  // 120 steps of a thirtieth of a second make 4 seconds, by which time the distance left is far
  // below the snap limit.
  for (std::uint64_t t = 1; t <= 120; ++t) crop = tracker.step(face(1200, 540, 100), t * kSecond / 30);
  EXPECT_DOUBLE_EQ(crop.x, 1200 - kA * kFullH / 2) << "a leftover under 0.001 px snaps";
}

TEST(Tracker, ASightingOlderThanItsLifeIsForgotten) {
  Tracker tracker(Framing::Face, {1920, 1080});
  const Crop on_face = tracker.step(face(960, 400, 200), 0);
  // One microsecond before the end of its life the sighting at time 0 still sets the target.
  const Crop kept = tracker.step(std::nullopt, Tracker::kSightingLife - 1);
  expect_crop(kept, on_face, "still seen");
  const Crop empty_sighting = tracker.step(Sighting{}, Tracker::kSightingLife - 1);
  expect_crop(empty_sighting, on_face, "a sighting with nothing in it is no sighting");

  // The sighting is now 1.6 seconds old and dropped, so the target is the centred crop of height
  // 1080. Only about 0.1 seconds of spring have run, which puts the height near 1010, between the
  // 1000 of the face and the full 1080.
  const Crop drifting = tracker.step(std::nullopt, Tracker::kSightingLife + 100'000);
  EXPECT_GT(drifting.h, on_face.h);
  EXPECT_LT(drifting.h, kFullH);
  Crop crop = drifting;
  // Four more seconds without a sighting let the spring come to rest.
  for (std::uint64_t t = 1; t <= 120; ++t) crop = tracker.step(std::nullopt, Tracker::kSightingLife + 100'000 + t * kSecond / 30);
  expect_crop(crop, {kCentredX, 0, kA * kFullH, kFullH}, "back to centred");
}

TEST(Tracker, AClockGoingBackwardsNeitherMovesNorExpires) {
  Tracker tracker(Framing::Face, {1920, 1080});
  const Crop on_face = tracker.step(face(960, 540, 200), 10 * kSecond);
  // The time falls from 10 seconds to 1. Taken as an unsigned difference that would be a huge age,
  // expiring the face and moving the crop; instead it counts as no time at all.
  expect_crop(tracker.step(std::nullopt, kSecond), on_face, "earlier time");
}

}  // namespace
}  // namespace showcams::framing
