// The frame grid in 128-bit arithmetic and seconds as 100 ns units: the
// rounding at the grid's edges, rates without a grid, and saturation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "video/frame_grid.hpp"

namespace {

using video::VideoInfo;

VideoInfo rate(std::uint32_t num, std::uint32_t den) {
  VideoInfo info;
  info.fps_num = num;
  info.fps_den = den;
  return info;
}

TEST(FrameGrid, PicturesNearTheGridTakeOneGridPeriodOthersKeepTheirOwnSpan) {
  const struct {
    VideoInfo info;
    std::int64_t pts, duration;
    std::int64_t want_pts, want_duration;
  } cases[] = {
      {rate(30000, 1001), 333'600, 333'000, 333'667, 333'666},  // 67 units off the grid
      {rate(30000, 1001), 500'000, 123'456, 500'000, 123'456},  // far off: variable frame rate
      {rate(30000, 1001), 0, 1, 0, 333'667},
      {rate(30000, 1001), 333'667, 5, 333'667, 333'666},        // exactly on the grid
      {rate(30000, 1001), 333'667 + 10'001, 7, 343'668, 7},      // just past 1 ms
      {rate(30000, 1001), -333'600, 9, -333'667, 333'667},      // before the first frame
      {rate(25, 0), 400'000, 1, 400'000, 400'000},              // den 0 counts as 1
      {rate(0, 1), 400'000, 3, 400'000, 3},                     // no frame rate: no grid
  };
  for (const auto& c : cases) {
    const video::Span span = video::frame_span(c.info, c.pts, c.duration);
    EXPECT_EQ(span.pts, c.want_pts) << c.pts;
    EXPECT_EQ(span.duration, c.want_duration) << c.pts;
  }
}

TEST(FrameGrid, SnapMovesOnlyTimesWithinAMillisecondAndNeverOverflows) {
  const VideoInfo ntsc = rate(30000, 1001);
  EXPECT_EQ(ntsc.snap(343'667), 333'667);
  EXPECT_EQ(ntsc.snap(343'668), 343'668);
  EXPECT_EQ(rate(0, 1).snap(333'600), 333'600);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const VideoInfo fast = rate(std::numeric_limits<std::uint32_t>::max(), 1);
  for (std::int64_t t : {kMax, kMin}) {
    const std::int64_t snapped = fast.snap(t);
    EXPECT_LE(std::abs(static_cast<double>(snapped) - static_cast<double>(t)), 10'000.0);
  }
}

TEST(FrameGrid, SecondsBecomeTicksRoundedAwayFromZeroAndSaturated) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const struct {
    double seconds;
    std::int64_t ticks;
  } cases[] = {
      {0.0, 0},
      {1.5, 15'000'000},
      {0.25e-7, 0},
      {0.75e-7, 1},
      {0.5e-7 * 3, 2},     // 1.5 ticks: away from zero
      {-0.5e-7 * 3, -2},
      {std::nan(""), 0},
      {1e300, kMax},
      {-1e300, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(video::ticks_from_seconds(c.seconds), c.ticks) << c.seconds;
}

}  // namespace
