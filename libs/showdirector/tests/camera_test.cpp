/*
 * Drives Camera through its public calls with made-up times and checks which shot each beat or
 * removal gives. Between them the tests fix the timing: a shot is held 4 s before a wish may cut,
 * rotation comes after 16 s, and a wish lives 6 s. Small helpers build cameras and collect cuts,
 * and tables of cases carry a reason that is printed on failure.
 */
#include <gtest/gtest.h>

#include <vector>

#include "showdirector/camera.hpp"

namespace showdirector::camera {
namespace {

using types::milliseconds;
using types::seconds;
using enum types::Framing;

CamInfo cam(CamId id, std::vector<Framing> framings) { return {id, "cam " + std::to_string(id), std::move(framings)}; }

// Takes the list by value, so moving from it leaves a case's own list intact.
Camera with(std::vector<CamInfo> cams) {
  Camera camera;
  for (CamInfo& info : cams) camera.add(std::move(info));
  return camera;
}

// Beats every half second from `from` up to `to`; the cuts they made, with their times.
std::vector<std::pair<Time, Shot>> beats(Camera& camera, Time from, Time to) {
  std::vector<std::pair<Time, Shot>> cuts;
  // Both ends are included, so 0 to 40 s makes 81 beats; those without a cut are left out of the
  // result.
  for (Time now = from; now <= to; now += milliseconds(500)) {
    if (const std::optional<Shot> shot = camera.on_beat(now, false)) cuts.emplace_back(now, *shot);
  }
  return cuts;
}

TEST(Camera, FirstBeatGivesAWideShotWhenThereIsOne) {
  struct Case {
    std::vector<CamInfo> cams;
    std::optional<Framing> wish;
    bool quiet;
    std::optional<Shot> shot;
    const char* why;
  };
  const Case cases[] = {
      {{}, std::nullopt, false, std::nullopt, "no cameras"},
      {{cam(1, {Face, Wide})}, std::nullopt, false, Shot{1, Wide}, "wide first"},
      {{cam(2, {Face}), cam(1, {Face})}, std::nullopt, false, Shot{1, Face}, "no wide: the first shot"},
      {{cam(1, {Face, Wide})}, Face, false, Shot{1, Face}, "a wish counts"},
      {{cam(1, {Wide})}, std::nullopt, true, Shot{1, Wide}, "quiet does not hold the first shot"},
  };
  for (const Case& c : cases) {
    Camera camera = with(c.cams);
    // Made at 0 s, the wish is still alive at the beat at 1 s.
    if (c.wish) camera.wish(*c.wish, 1, 0);
    EXPECT_EQ(camera.on_beat(seconds(1), c.quiet), c.shot) << c.why;
    EXPECT_EQ(camera.current(), c.shot) << c.why;
    // The first shot uses up a wish, even if it would have come without one.
    if (c.shot) {
      EXPECT_FALSE(camera.wished()) << c.why;
    }
  }
}

// Two shots on one camera take turns. The beats stop at 40 s, before the fourth cut would be due
// at 48 s.
TEST(Camera, RotatesEverySixteenSecondsWithinOneCamera) {
  Camera camera = with({cam(1, {Face, Wide})});
  EXPECT_EQ(beats(camera, 0, seconds(40)),
            (std::vector<std::pair<Time, Shot>>{{0, {1, Wide}}, {seconds(16), {1, Face}}, {seconds(32), {1, Wide}}}));
}

// After camera 2's wide shot its face shot would follow, but another camera goes first, so the cut
// returns to camera 1 and the face isn't seen in these 50 s.
TEST(Camera, RotationPrefersAnotherCameraStartingAfterTheCurrentShot) {
  Camera camera = with({cam(1, {Wide}), cam(2, {Face, Wide})});
  EXPECT_EQ(beats(camera, 0, seconds(50)), (std::vector<std::pair<Time, Shot>>{{0, {1, Wide}},
                                                                              {seconds(16), {2, Wide}},
                                                                              {seconds(32), {1, Wide}},
                                                                              {seconds(48), {2, Wide}}}));
}

// The first cut is at 0 s, so the wish made at 2 s has to wait for the beat at 4 s.
TEST(Camera, WishIsHonouredAfterTheFourSecondHold) {
  Camera camera = with({cam(1, {Wide, Face})});
  camera.on_beat(0, false);
  camera.wish(Face, 1, seconds(2));
  EXPECT_EQ(beats(camera, seconds(2), seconds(5)), (std::vector<std::pair<Time, Shot>>{{seconds(4), {1, Face}}}));
  EXPECT_FALSE(camera.wished()) << "the cut used it up";
  camera.wish(Face, 1, seconds(9));
  // Five seconds after the last cut the hold is over, so it isn't what prevents this one.
  EXPECT_EQ(camera.on_beat(seconds(9), false), std::nullopt) << "the picture already shows a face";
  EXPECT_FALSE(camera.wished());
}

// A wish made at 1 s is already dead at exactly 7 s, although the hold ended at 4 s. The high
// priority doesn't lengthen its life.
TEST(Camera, ExpiredWishGivesWayToTheRotation) {
  Camera camera = with({cam(1, {Wide, Face})});
  camera.on_beat(0, false);
  camera.wish(Face, 3, seconds(1));
  EXPECT_EQ(camera.on_beat(seconds(7), false), std::nullopt) << "expired at 7 s; the rotation waits for 16 s";
  EXPECT_EQ(camera.on_beat(seconds(16), false), (Shot{1, Face}));
}

TEST(Camera, WishForAMissingFramingFallsBackToWide) {
  Camera camera = with({cam(1, {Wide}), cam(2, {Face})});
  camera.wish(Face, 1, 0);
  ASSERT_EQ(camera.on_beat(0, false), (Shot{2, Face}));
  // No camera offers a stage shot, and 5 s is past the hold, so the wish can cut to wide.
  camera.wish(Stage, 2, seconds(5));
  EXPECT_EQ(camera.on_beat(seconds(5), false), (Shot{1, Wide}));
}

TEST(Camera, NewWishReplacesOnlyALowerExpiredOrEqualOne) {
  struct Case {
    std::optional<std::uint8_t> old_priority;  // wished at 0 s, lives until 6 s
    Time now;
    std::uint8_t priority;
    Framing framing;
    const char* why;
  };
  const Case cases[] = {
      {std::nullopt, seconds(1), 1, Face, "no wish yet"},
      {3, seconds(1), 1, Stage, "a higher wish stands"},
      {3, seconds(6), 1, Face, "an expired wish gives way"},
      {2, seconds(1), 2, Face, "an equal wish is replaced"},
      {1, seconds(1), 3, Face, "a lower wish is replaced"},
  };
  for (const Case& c : cases) {
    // No cameras are added: a wish is kept without any shot to serve it.
    Camera camera;
    // The old wish asks for Stage and the new one for Face, so the framing left over shows which
    // won.
    if (c.old_priority) camera.wish(Stage, *c.old_priority, 0);
    camera.wish(Face, c.priority, c.now);
    ASSERT_TRUE(camera.wished()) << c.why;
    EXPECT_EQ(camera.wished()->framing, c.framing) << c.why;
    // The life counts from the wish that won: a new one made at 1 s ends at 7 s, while the old one
    // still ends at 6 s.
    const Time until = c.framing == Face ? c.now + seconds(6) : seconds(6);
    EXPECT_EQ(camera.wished()->until, until) << c.why;
  }
}

// Camera 3 is added twice and the second list replaces the first. An empty list turns into wide,
// and shots puts wide before hands although it was given second.
TEST(Camera, AddKeepsCamerasInIdOrderWithCleanFramings) {
  Camera camera = with({cam(3, {Stage, Face, Stage}), cam(2, {}), cam(3, {Hands, Wide})});
  ASSERT_EQ(camera.cams().size(), 2u);
  EXPECT_EQ(camera.cams()[0].framings, std::vector<Framing>{Wide});
  EXPECT_EQ(camera.shots(), (std::vector<Shot>{{2, Wide}, {3, Wide}, {3, Hands}}));
}

TEST(Camera, AddDroppingTheCurrentFramingCutsAtTheNextBeat) {
  Camera camera = with({cam(1, {Wide, Face})});
  camera.on_beat(0, false);
  // Adding a known id again changes its framings; the current shot survives only if its framing is
  // still listed.
  camera.add(cam(1, {Wide, Hands}));
  EXPECT_EQ(camera.current(), (Shot{1, Wide})) << "the framing is still offered";
  camera.add(cam(1, {Face}));
  EXPECT_EQ(camera.current(), std::nullopt);
  // Only 1 s after the last cut and on a quiet beat, the shot still comes, because there is no
  // current one to hold.
  EXPECT_EQ(camera.on_beat(seconds(1), true), (Shot{1, Face})) << "no hold, no quiet for a new first shot";
}

TEST(Camera, RemovingCameras) {
  struct Case {
    std::vector<CamInfo> cams;
    std::optional<Framing> wish;
    CamId removed;
    // What remove returns: a shot only when it had to cut, so removing another camera gives none
    // while current stays.
    std::optional<Shot> shot;
    std::optional<Shot> current;
    const char* why;
  };
  const Case cases[] = {
      {{cam(1, {Wide})}, std::nullopt, 1, std::nullopt, std::nullopt, "the last camera"},
      {{cam(1, {Wide}), cam(2, {Face, Wide})}, std::nullopt, 1, Shot{2, Wide}, Shot{2, Wide}, "the current camera"},
      {{cam(1, {Wide}), cam(2, {Face, Wide})}, Face, 1, Shot{2, Face}, Shot{2, Face}, "a wish chooses the shot"},
      {{cam(1, {Wide}), cam(2, {Wide})}, std::nullopt, 2, std::nullopt, Shot{1, Wide}, "another camera"},
      {{cam(1, {Wide})}, std::nullopt, 9, std::nullopt, Shot{1, Wide}, "an unknown camera"},
  };
  for (const Case& c : cases) {
    Camera camera = with(c.cams);
    // Each case starts on camera 1's wide shot, so the removed id decides whether the current
    // camera goes.
    ASSERT_EQ(camera.on_beat(0, false), (Shot{1, Wide})) << c.why;
    if (c.wish) camera.wish(*c.wish, 2, seconds(1));
    // At 2 s the hold from the first beat still runs, so a removal cut doesn't wait for it.
    EXPECT_EQ(camera.remove(c.removed, seconds(2)), c.shot) << c.why;
    EXPECT_EQ(camera.current(), c.current) << c.why;
    if (c.shot) {
      EXPECT_FALSE(camera.wished()) << c.why;
    }
  }
}

// The cut at 20 s starts a new hold until 24 s. Counted from the first beat at 0 s, the hold would
// be long over and the beat at 23.999 s would already cut.
TEST(Camera, RemovalCutRestartsTheHold) {
  Camera camera = with({cam(1, {Wide}), cam(2, {Wide, Face})});
  camera.on_beat(0, false);
  ASSERT_EQ(camera.remove(1, seconds(20)), (Shot{2, Wide}));
  camera.wish(Face, 1, seconds(21));
  EXPECT_EQ(camera.on_beat(milliseconds(23'999), false), std::nullopt);
  EXPECT_EQ(camera.on_beat(seconds(24), false), (Shot{2, Face}));
}

// At 20 s both a wish and the rotation could cut, and the quiet beat stops both. The wish lives
// until 26 s, so the beat at 21 s can still serve it.
TEST(Camera, QuietBeatsMakeNoCut) {
  Camera camera = with({cam(1, {Wide}), cam(2, {Wide})});
  camera.on_beat(0, true);
  camera.wish(Face, 3, seconds(20));
  EXPECT_EQ(camera.on_beat(seconds(20), true), std::nullopt);
  EXPECT_TRUE(camera.wished()) << "a quiet beat leaves the wish";
  EXPECT_EQ(camera.on_beat(seconds(21), false), (Shot{2, Wide})) << "face is not offered: wide on another camera";
}

}  // namespace
}  // namespace showdirector::camera
