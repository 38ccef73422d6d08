/*
 * Checks a transition from the queue to the blended pixels. A queued transition is taken at a
 * switch, start_switch chooses between it, the saved one and a stinger's, and Running turns the
 * clock into a progress that blend_plane applies to the current frame in place. The pixel tests
 * use small planes or worked positions, so the expected bytes can be recomputed by hand.
 */
#include "player/transition/transition.hpp"

#include <gtest/gtest.h>

namespace {

namespace tr = player::transition;
using tr::Kind;
using namespace std::chrono_literals;

// The values repeat every 7 bytes, which does not divide a 4320-byte row (remainder 1), so each
// row starts one step further on and a blend that reads the wrong row shows up.
std::vector<std::uint8_t> ramp(std::size_t n, std::uint8_t base) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(base + i % 7);
  return v;
}

class Queue : public ::testing::Test {
 protected:
  tr::NextTransition next;
};

TEST_F(Queue, TakenOnlyByItsSourceAndDiscardedOtherwise) {
  next.set("A", 500, Kind::Wipe);
  EXPECT_FALSE(next.take("B"));
  EXPECT_FALSE(next.take("A"));  // discarded by the switch to B

  // A length of 10'000 comes back as 3000, the cap; the first take empties the queue.
  next.set("A", 10'000, Kind::Zoom);
  EXPECT_EQ(next.take("A"), (tr::Transition{Kind::Zoom, 3000}));
  EXPECT_FALSE(next.take("A"));

  next.set("A", 100, Kind::Fade);
  next.set("B", 200, Kind::Cut);  // replaces
  // Taking for no source discards the entry too, so B then finds nothing.
  EXPECT_FALSE(next.take(std::nullopt));
  EXPECT_FALSE(next.take("B"));
}

TEST(BlendPlane, FadeHalfwayIsTheMeanRoundedDown) {
  // Half of 255 is 127.5 and the mean of 10 and 11 is 10.5; each pair is tried in both orders, so
  // rounding must not depend on which picture is brighter.
  std::vector<std::uint8_t> cur = {0, 255, 10, 11}, old = {255, 0, 11, 10};
  tr::blend_plane(cur, old, 0.5f, 4, 1, 1, Kind::Fade);
  EXPECT_EQ(cur, (std::vector<std::uint8_t>{127, 127, 10, 10}));
}

TEST(BlendPlane, WipeAtAQuarter) {
  // Luma plane: 1080 wide; chroma plane: 540 wide, 2 bytes a pixel.
  struct Case {
    // The column where the old picture begins: 0.25 * 1080 = 270 and 0.25 * 540 = 135. The new
    // picture covers the columns left of it.
    std::uint32_t width, bpp, first_old;
  };
  for (const Case& c : {Case{1080, 1, 270}, Case{540, 2, 135}}) {
    std::vector<std::uint8_t> cur(c.width * c.bpp * 2, 1), old(cur.size(), 9);
    tr::blend_plane(cur, old, 0.25f, c.width, 2, c.bpp, Kind::Wipe);
    for (std::uint32_t y = 0; y < 2; ++y) {
      const std::size_t row = y * c.width * c.bpp;
      // The last byte of the last new pixel, then the first byte of the first old one: bytes 269
      // and 270 of the row in both planes.
      EXPECT_EQ(cur[row + (c.first_old - 1) * c.bpp + c.bpp - 1], 1) << c.width;
      EXPECT_EQ(cur[row + c.first_old * c.bpp], 9) << c.width;
      EXPECT_EQ(cur[row + c.width * c.bpp - 1], 9) << c.width;
    }
  }
}

TEST(BlendPlane, ZoomMagnifiesTheOldPictureAboutItsCentre) {
  // e = 0.5: the old picture is 1.25 times as large, weighted 128:128.
  const std::uint32_t w = 8, h = 1;
  std::vector<std::uint8_t> cur(w, 0), old = {0, 10, 20, 30, 40, 50, 60, 70};
  // Column 0 samples floor(1.2) = 1, so 10 is halved to 5; column 7 samples floor(6.8) = 6, so 60
  // becomes 30.
  tr::blend_plane(cur, old, 0.5f, w, h, 1, Kind::Zoom);
  // column i samples floor(4 + (i + 0.5 - 4) / 1.25)
  EXPECT_EQ(cur, (std::vector<std::uint8_t>{5, 10, 10, 15, 20, 25, 30, 30}));
}

TEST(BlendPlane, CutAndShortPlanesAndTheEndLeaveTheFrame) {
  const std::vector<std::uint8_t> old(8, 200);
  // One reason each to leave the frame alone: a cut, a finished transition, and a plane of 7 bytes
  // where 8 x 1 needs 8.
  for (auto [kind, e, size] : {std::tuple{Kind::Cut, 0.5f, 8}, {Kind::Fade, 1.0f, 8}, {Kind::Fade, 0.5f, 7}}) {
    std::vector<std::uint8_t> cur(size, 0);
    tr::blend_plane(cur, old, e, 8, 1, 1, kind);
    EXPECT_EQ(cur, std::vector<std::uint8_t>(size, 0));
  }
}

TEST(BlendPlane, SplitRowsGiveTheSameResult) {
  // 1080 x 1920 BGRA is split over the workers; compare with the same rows done one by one.
  const std::uint32_t w = 1080, h = 1920;
  const auto old = ramp(std::size_t{w} * h * 4, 100);
  tr::RowWorkers workers;
  for (Kind kind : {Kind::Fade, Kind::Zoom}) {
    auto whole = ramp(old.size(), 3);
    tr::blend_plane(whole, old, 0.3f, w, h, 4, kind, &workers);
    // The blend overwrites its input, so this second copy supplies the current frame's bytes for
    // the zoom checks below.
    auto by_row = ramp(old.size(), 3);
    if (kind == Kind::Fade) {
      // A fade mixes only bytes at the same position, so a row can be blended as a plane of height
      // 1. A zoom reads other rows, hence the two corner pixels instead.
      for (std::uint32_t y = 0; y < h; ++y) {
        const std::size_t at = std::size_t{y} * w * 4;
        tr::blend_plane(std::span(by_row).subspan(at, w * 4), std::span(old).subspan(at, w * 4), 0.3f, w, 1, 4,
                        kind);
      }
      EXPECT_EQ(whole, by_row);
    } else {
      // Output (0, 0) samples old column floor(540 - 539.5 / 1.15) = 70 of row floor(960 - 959.5 / 1.15) = 125,
      // weighted (256 - 76):76 at e = 0.3.
      EXPECT_EQ(whole[0], ((256 - 76) * old[(std::size_t{125} * w + 70) * 4] + 76 * by_row[0]) >> 8);
      // The opposite corner samples column floor(540 + 539.5 / 1.15) = 1009 of row floor(960 +
      // 959.5 / 1.15) = 1794.
      const std::size_t last = (std::size_t{h - 1} * w + w - 1) * 4;
      EXPECT_EQ(whole[last], ((256 - 76) * old[(std::size_t{1794} * w + 1009) * 4] + 76 * by_row[last]) >> 8);
    }
  }
}

TEST(Running, ProgressFollowsTheClock) {
  const auto start = base::Clock::Instant{} + 10s;
  const std::uint32_t w = 4, h = 2;
  // For 4 x 2 pixels, NV12 takes 8 luma and 4 chroma bytes, BGRA 32.
  const std::vector<std::uint8_t> old_nv12(12, 200), old_bgra(32, 100);
  const tr::Running fade(400, Kind::Fade, old_nv12, old_bgra, start);
  struct Case {
    std::chrono::milliseconds at;
    bool running;
    std::uint8_t nv12, bgra;  // from a current frame of zeros
  };
  // A time before the start counts as progress 0 and shows the old picture whole; 200 of 400 ms
  // halves it. From 400 ms on, apply returns false and leaves the frame as it was.
  for (const Case& c : {Case{-5ms, true, 200, 100}, Case{0ms, true, 200, 100}, Case{200ms, true, 100, 50},
                        Case{400ms, false, 0, 0}, Case{900ms, false, 0, 0}}) {
    std::vector<std::uint8_t> nv12(12, 0), bgra(32, 0);
    EXPECT_EQ(fade.apply(nv12, bgra, w, h, start + c.at), c.running) << c.at.count();
    // Byte 11 lies in the chroma plane, so the blend has to reach past the luma.
    EXPECT_EQ(nv12[11], c.nv12) << c.at.count();
    EXPECT_EQ(bgra[31], c.bgra) << c.at.count();
  }
}

TEST(Running, BuffersOfAnotherLengthAreSkipped) {
  const auto start = base::Clock::Instant{};
  const tr::Running fade(400, Kind::Fade, std::vector<std::uint8_t>(12, 200), std::vector<std::uint8_t>(32, 100),
                         start);
  // 36 bytes do not match the 32 of the old BGRA picture, so that buffer is left alone while NV12
  // is still blended.
  std::vector<std::uint8_t> nv12(12, 0), bgra(36, 0);
  EXPECT_TRUE(fade.apply(nv12, bgra, 4, 2, start + 200ms));
  EXPECT_EQ(nv12[0], 100);
  EXPECT_EQ(bgra[0], 0);
  // With a length of 0 the transition is already over at its own start.
  EXPECT_FALSE(tr::Running(0, Kind::Fade, nv12, bgra, start).apply(nv12, bgra, 4, 2, start));
}

class StartSwitch : public Queue {
 protected:
  std::optional<tr::Running> start(const tr::Transition& saved, const tr::SceneStinger& stinger = {}) {
    // Cleared on each call, so `asked` tells only whether this start consulted the stinger.
    asked.reset();
    return tr::start_switch(next, "cam", saved, stinger ? stinger : tr::SceneStinger{}, last_nv12, last_bgra, now);
  }
  std::vector<std::uint8_t> last_nv12 = std::vector<std::uint8_t>(12, 1);
  std::vector<std::uint8_t> last_bgra = std::vector<std::uint8_t>(32, 2);
  base::Clock::Instant now{};
  std::optional<std::uint32_t> asked;
};

TEST_F(StartSwitch, CutsAndZeroDurationsStartNothing) {
  EXPECT_FALSE(start({Kind::Cut, 400}));
  EXPECT_FALSE(start({Kind::Fade, 0}));
  // Without an old NV12 picture nothing starts, even though the BGRA one is still there.
  last_nv12.clear();
  EXPECT_FALSE(start({Kind::Fade, 400}));
}

TEST_F(StartSwitch, QueuedTransitionWinsOverTheSaved) {
  // Queued under "cam", the source that start() switches to; both its kind and its length replace
  // the saved ones.
  next.set("cam", 250, Kind::Wipe);
  auto running = start({Kind::Fade, 400});
  ASSERT_TRUE(running);
  EXPECT_EQ(running->kind(), Kind::Wipe);
  EXPECT_EQ(running->ms(), 250u);
}

TEST_F(StartSwitch, AStingerTurnsItIntoItsOwnFade) {
  auto stinger = [this](std::uint32_t ms) -> std::optional<tr::Transition> {
    asked = ms;
    return tr::Transition{Kind::Fade, 1200};
  };
  auto running = start({Kind::Zoom, 700}, stinger);
  ASSERT_TRUE(running);
  // The stinger is asked with the length of the saved transition, and its answer replaces kind and
  // length.
  EXPECT_EQ(asked, 700u);
  EXPECT_EQ(running->kind(), Kind::Fade);
  EXPECT_EQ(running->ms(), 1200u);

  EXPECT_FALSE(start({Kind::Cut, 700}, stinger));
  EXPECT_FALSE(asked);  // a cut never asks
  // A stinger that answers with nothing leaves the saved transition in force.
  auto none = [](std::uint32_t) { return std::optional<tr::Transition>{}; };
  EXPECT_EQ(start({Kind::Zoom, 700}, none)->kind(), Kind::Zoom);
}

}  // namespace
