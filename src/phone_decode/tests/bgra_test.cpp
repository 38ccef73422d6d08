// The conversion writes width x 4 bytes per row and nothing past them, even
// into a buffer that ends at an unreadable page.
#include "phone_decode/bgra.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

#include "testing/guarded_buffer.hpp"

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

TEST(BgraConverter, FillsTightRowsUpToTheLastByteAtRealAndOddSizes) {
  BgraConverter converter;
  for (const auto& [width, height] : {std::pair{1080, 1920}, {1079, 1917}, {641, 359}, {1, 1}, {3, 5}, {1080, 1920}}) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    zz_testing::GuardedBuffer out(row * static_cast<std::size_t>(height));
    auto picture = grey(width, height);
    ASSERT_TRUE(converter.convert(*picture, out.data(), row)) << width << "x" << height;
    const auto bytes = out.span();
    // (126 - 16) * 255 / 219 = 128; alpha opaque.
    for (const std::size_t at : {std::size_t{0}, bytes.size() / 2 / 4 * 4, bytes.size() - 4}) {
      EXPECT_NEAR(bytes[at], 128, 2) << width << "x" << height;
      EXPECT_EQ(bytes[at + 3], 255) << width << "x" << height;
    }
  }
}

TEST(BgraConverter, LeavesThePaddingOfWiderStridesAlone) {
  BgraConverter converter;
  const int width = 5, height = 3;
  const std::size_t stride = 64;
  std::vector<std::uint8_t> out(stride * height, 0xAB);
  ASSERT_TRUE(converter.convert(*grey(width, height), out.data(), stride));
  for (int y = 0; y < height; ++y) {
    EXPECT_EQ(out[y * stride + width * 4 - 1], 255);
    EXPECT_EQ(out[y * stride + width * 4], 0xAB) << "row " << y;
  }
}

}  // namespace
}  // namespace phone_decode
