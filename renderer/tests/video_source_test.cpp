// The loop fixture through the video source the stage plays it with: frames
// by position, forwards, backwards and past the end.
#include <gtest/gtest.h>

#include <filesystem>

#include "gate.hpp"
#include "renderer/video/video_opener.hpp"
#include "test_support/test_data.hpp"

namespace renderer::video {
namespace {

// 2 s of 1080 x 1920 at 10 fps (tests/data/make-fixtures.sh).
std::filesystem::path halves() { return test_support::test_data() / "loops/halves.mp4"; }

TEST(VideoSource, AFileOpensWithItsSizeLengthAndColour) {
  base::ThreadKeeper decode_threads;  // outlives the source
  auto opened = open_loop_video(halves(), decode_threads);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->info().width, 1080u);
  EXPECT_EQ(opened->info().height, 1920u);
  EXPECT_EQ(opened->info().duration, 20'000'000);
  EXPECT_TRUE(opened->info().bt709);  // 720 rows or more
  EXPECT_FALSE(opened->info().full_range);

  const auto missing = open_loop_video("/nowhere/gone.mp4", decode_threads);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "video open: /nowhere/gone.mp4 is not a file");
}

TEST(VideoSource, EachPositionShowsTheLastFrameAtOrBeforeIt) {
  base::ThreadKeeper decode_threads;  // outlives the source
  auto opened = open_loop_video(halves(), decode_threads);
  ASSERT_TRUE(opened) << opened.error();
  const struct {
    double seconds;
    std::int64_t frame_100ns;
  } steps[] = {
      {0.0, 0},              {0.05, 0},          {1.25, 12'000'000}, {1.3, 13'000'000},
      {0.3, 3'000'000},      // backwards, as a loop wraps
      {5.0, 19'000'000},     // past the end: the last frame stays
      {0.0, 0},
  };
  for (const auto& step : steps) {
    auto frame = opened->frame_at(step.seconds);
    ASSERT_TRUE(frame) << frame.error().display();
    EXPECT_EQ((*frame)->pts, step.frame_100ns) << step.seconds;
    EXPECT_EQ((*frame)->data.size(), 1080u * 1920 + 540u * 960 * 2);
  }
}

TEST(VideoSource, TryingNeverWaitsAndCatchesUpWithTheWorker) {
  base::ThreadKeeper decode_threads;  // outlives the source
  auto opened = open_loop_video(halves(), decode_threads);
  ASSERT_TRUE(opened) << opened.error();
  auto first = opened->try_frame_at(0.0);  // queued before `open` returned
  ASSERT_TRUE(first) << first.error().display();
  ASSERT_NE(*first, nullptr);
  EXPECT_EQ((*first)->pts, 0);
  std::int64_t got = -1;
  ASSERT_TRUE(testing::eventually([&] {
    auto frame = opened->try_frame_at(0.5);
    EXPECT_TRUE(frame);
    got = frame && *frame ? (**frame).pts : -1;
    return got == 5'000'000;
  }));
}

}  // namespace
}  // namespace renderer::video
