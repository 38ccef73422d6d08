#include "camcore/idle_frame.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "camcore/pictures.hpp"
#include "test_support/guarded_buffer.hpp"

namespace camcore {
namespace {

bool is(const std::uint8_t* p, Brand::RGB c) { return p[0] == c.b && p[1] == c.g && p[2] == c.r && p[3] == 255; }

struct Count {
  long ink = 0, accent = 0;
};

Count count_colours(const std::vector<std::uint8_t>& px, long width, long height, long stride) {
  Count c;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      const auto* p = px.data() + y * stride + x * 4;
      c.ink += is(p, Brand::ink);
      c.accent += is(p, Brand::accent);
    }
  return c;
}

class IdleFrameTest : public ::testing::TestWithParam<std::pair<long, long>> {};

TEST_P(IdleFrameTest, DrawsTheTitleInsideOnTheBackground) {
  if (!IdleFrame::font_path()) GTEST_SKIP() << IdleFrame::font_path().error();
  const auto [width, height] = GetParam();
  const long stride = width * 4 + 64;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(stride * height), 0);
  ASSERT_TRUE(IdleFrame::render(px.data(), width, height, stride));
  // Corners and the edge columns are background: the title does not run off.
  for (long y = 0; y < height; y += height / 16) {
    EXPECT_TRUE(is(px.data() + y * stride, Brand::background)) << y;
    EXPECT_TRUE(is(px.data() + y * stride + (width - 1) * 4, Brand::background)) << y;
  }
  const auto counts = count_colours(px, width, height, stride);
  EXPECT_GT(counts.ink, 1000);
  EXPECT_GT(counts.accent, 1000);
  // Nothing written past the picture's width.
  EXPECT_EQ(px[static_cast<std::size_t>(width * 4)], 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, IdleFrameTest,
                         ::testing::Values(std::pair{1080L, 1920L}, std::pair{1280L, 720L}, std::pair{1920L, 1080L}));

// Cairo draws into pictures of every width, rows packed, whose end touches an
// inaccessible page: a byte written past the picture ends the test program
// in every build.
TEST(IdleFrame, DrawsOnlyInsideAPackedPictureOfEveryWidth) {
  if (!IdleFrame::font_path()) GTEST_SKIP() << IdleFrame::font_path().error();
  for (const auto& [width, height] : {std::pair{1080L, 1920L}, {540L, 960L}, {1L, 1L}, {17L, 9L}, {1920L, 1080L}}) {
    test_support::GuardedBuffer px(static_cast<std::size_t>(width * height * 4));
    ASSERT_TRUE(IdleFrame::render(px.data(), width, height, width * 4)) << width << "x" << height;
    if (width > 1) {  // a single pixel is all title
      EXPECT_TRUE(is(px.data() + (width * height - 1) * 4, Brand::background)) << width << "x" << height;
    }
  }
}

TEST(IdleFrame, RefusesAStrideTooShort) {
  std::vector<std::uint8_t> px(64 * 64, 0x55);
  EXPECT_FALSE(IdleFrame::render(px.data(), 64, 16, 60));
  EXPECT_EQ(px[0], 0x55);
}

}  // namespace
}  // namespace camcore
