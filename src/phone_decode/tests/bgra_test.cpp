// The conversion fills every row and writes nothing past the buffer, even one
// that ends at an unreadable page, for tight rows and for a surface's rows.
#include "phone_decode/bgra.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

#include "camcore/surface.hpp"
#include "test_support/guarded_buffer.hpp"

namespace phone_decode {
namespace {

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// A grey picture (luma 126, no colour) of `width` x `height` in 4:2:0.
std::unique_ptr<AVFrame, FrameFree> grey(int width, int height) {
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  frame->width = width;
  frame->height = height;
  frame->format = AV_PIX_FMT_YUV420P;
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  std::fill_n(frame->data[0], frame->linesize[0] * height, std::uint8_t{126});
  for (int plane = 1; plane < 3; ++plane)
    std::fill_n(frame->data[plane], frame->linesize[plane] * ((height + 1) / 2), std::uint8_t{128});
  return frame;
}

// Converts a grey picture into a buffer of exactly `stride` x `height` bytes
// whose end touches an unreadable page, and checks the first, middle and last
// pixels: 126 luma is 128 in BGR, alpha opaque.
void convert_into_guarded(BgraConverter& converter, int width, int height, std::size_t stride) {
  test_support::GuardedBuffer out(stride * static_cast<std::size_t>(height));
  auto picture = grey(width, height);
  ASSERT_TRUE(converter.convert(*picture, out.data(), stride)) << width << "x" << height;
  const std::size_t last = stride * (static_cast<std::size_t>(height) - 1) + static_cast<std::size_t>(width - 1) * 4;
  for (const std::size_t at : {std::size_t{0}, stride * static_cast<std::size_t>(height / 2), last}) {
    EXPECT_NEAR(out.data()[at], 128, 2) << width << "x" << height;
    EXPECT_EQ(out.data()[at + 3], 255) << width << "x" << height;
  }
}

const std::pair<int, int> kSizes[] = {{1080, 1920}, {1079, 1917}, {641, 359}, {1, 1}, {3, 5}, {1080, 1920}};

TEST(BgraConverter, FillsTightRowsUpToTheLastByteAtRealAndOddSizes) {
  BgraConverter converter;
  for (const auto& [width, height] : kSizes) convert_into_guarded(converter, width, height, std::size_t(width) * 4);
}

TEST(BgraConverter, WritesStraightIntoRowsPaddedLikeASurfacesWithoutRunningPastThem) {
  BgraConverter converter;
  auto surface = camcore::SharedSurface::create(1080, 1920);
  ASSERT_TRUE(surface);
  ASSERT_TRUE(scaler_fits(1080, static_cast<std::size_t>((*surface)->stride())));
  for (const auto& [width, height] : kSizes) {
    // A surface's rows: width x 4 bytes rounded up to 64.
    const auto stride = (static_cast<std::size_t>(width) * 4 + 63) / 64 * 64;
    ASSERT_TRUE(scaler_fits(width, stride)) << width;
    convert_into_guarded(converter, width, height, stride);
  }
}

TEST(BgraConverter, OnlyRowsPaddedTo16PixelsAreWrittenStraight) {
  const std::tuple<int, std::size_t, bool> cases[] = {
      {1080, 4352, true}, {1080, 4320, false}, {1079, 4352, true}, {1, 64, true}, {1, 60, false}, {17, 128, true},
      {17, 124, false},
  };
  for (const auto& [width, stride, fits] : cases) EXPECT_EQ(scaler_fits(width, stride), fits) << width << " " << stride;
}

TEST(BgraConverter, LeavesThePaddingOfRowsTooTightForTheScalerAlone) {
  BgraConverter converter;
  const int width = 5, height = 3;
  const std::size_t stride = 40;
  std::vector<std::uint8_t> out(stride * height, 0xAB);
  ASSERT_TRUE(converter.convert(*grey(width, height), out.data(), stride));
  for (int y = 0; y < height; ++y) {
    EXPECT_EQ(out[y * stride + width * 4 - 1], 255);
    EXPECT_EQ(out[y * stride + width * 4], 0xAB) << "row " << y;
  }
}

}  // namespace
}  // namespace phone_decode
