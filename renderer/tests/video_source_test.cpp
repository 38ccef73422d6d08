// The video files of loops and shields, decoded on their own thread: frames by
// position, forwards, backwards and past the end, on the committed fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "gate.hpp"
#include "video/video_source.hpp"

namespace scenewright::video {
namespace {

// 2 s of 1080 x 1920 at 10 fps (tests/data/make-fixtures.sh).
std::filesystem::path halves() { return std::filesystem::path(std::getenv("ZZ_TEST_DATA")) / "loops/halves.mp4"; }

TEST(VideoSource, AFileOpensWithItsSizeLengthAndColour) {
  auto opened = open_video_file(halves());
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->info.width, 1080u);
  EXPECT_EQ(opened->info.height, 1920u);
  EXPECT_EQ(opened->info.duration_100ns, 20'000'000u);
  EXPECT_FALSE(opened->info.bt709);
  EXPECT_FALSE(opened->info.full_range);

  const auto missing = open_video_file("/nowhere/gone.mp4");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "file not found or not readable: /nowhere/gone.mp4");
}

TEST(VideoSource, EachPositionShowsTheLastFrameAtOrBeforeIt) {
  auto opened = open_video_file(halves());
  ASSERT_TRUE(opened) << opened.error();
  VideoSource& source = *opened->source;
  const struct {
    double seconds;
    std::uint64_t frame_100ns;
  } steps[] = {
      {0.0, 0},              {0.05, 0},          {1.25, 12'000'000}, {1.3, 13'000'000},
      {0.3, 3'000'000},      // backwards, as a loop wraps
      {5.0, 19'000'000},     // past the end: the last frame stays
      {0.0, 0},
  };
  for (const auto& step : steps) {
    auto frame = source.frame_at(step.seconds);
    ASSERT_TRUE(frame) << frame.error();
    ASSERT_TRUE(*frame) << step.seconds;
    EXPECT_EQ((*frame)->time_100ns, step.frame_100ns) << step.seconds;
    EXPECT_EQ((*frame)->nv12.size(), 1080u * 1920 + 540u * 960 * 2);
  }
}

TEST(VideoSource, TryingGivesNothingUntilTheFirstFrameIsDecodedAndNeverWaits) {
  auto opened = open_video_file(halves());
  ASSERT_TRUE(opened) << opened.error();
  VideoSource& source = *opened->source;
  auto first = source.try_frame_at(0.5);
  ASSERT_TRUE(first) << first.error();
  EXPECT_FALSE(*first);
  SharedFrame got;
  ASSERT_TRUE(testing::eventually([&] {
    auto frame = source.try_frame_at(0.5);
    EXPECT_TRUE(frame);
    got = frame ? *frame : nullptr;
    return got != nullptr;
  }));
  EXPECT_EQ(got->time_100ns, 5'000'000u);
}

}  // namespace
}  // namespace scenewright::video
