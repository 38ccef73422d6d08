/*
 * Checks nv12_to_bgra against a per-pixel reference and checks the texts of its refusals. The
 * frame helper builds input with a given stride, and both the conversion and reference read that
 * same buffer, so their outputs must agree byte for byte. Sizes stay small, but strides include
 * odd and padded ones.
 */
#include "vcam_core/yuv_to_bgra.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vcam_core {
namespace {

// The BT.601 formula written out for one pixel, as the reference.
std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(std::clamp(v >> 8, 0, 255)); }

std::vector<std::uint8_t> reference(const std::vector<std::uint8_t>& src, std::uint32_t width, std::uint32_t height,
                                    std::uint32_t stride) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Chroma follows height full strides of luma. Clearing the low bit of x lets two neighbours
      // share a pair: x = 4 and x = 5 both read offset 4.
      const std::size_t chroma = std::size_t{stride} * height + std::size_t{y / 2} * stride + (x & ~1u);
      const int c = 298 * (src[std::size_t{y} * stride + x] - 16), u = src[chroma] - 128, v = src[chroma + 1] - 128;
      // Sums may leave the byte range: luma 255 with neutral chroma gives (298 * 239 + 128) >> 8 =
      // 278, clamped to 255.
      out.insert(out.end(), {clamp_byte(c + 516 * u + 128), clamp_byte(c - 100 * u - 208 * v + 128),
                             clamp_byte(c + 409 * v + 128), 255});
    }
  }
  return out;
}

// Bytes over the whole range, padding included, ending right after the last
// chroma pair (no padding after the last row).
std::vector<std::uint8_t> frame(std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
  std::vector<std::uint8_t> src(std::size_t{stride} * (height + height / 2 - 1) + width);
  // 37 is odd, so values repeat only after 256 bytes; the largest frame here has 78, and a read
  // from the wrong place gets a different byte.
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return src;
}

TEST(Nv12ToBgra, StridedRowsMatchTheFormula) {
  struct Case {
    std::uint32_t width, height, stride;
  };
  for (const Case& c : {Case{2, 2, 2}, Case{2, 2, 3}, Case{6, 4, 7}, Case{6, 6, 9}, Case{10, 2, 13}, Case{4, 8, 4}}) {
    const auto src = frame(c.width, c.height, c.stride);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(nv12_to_bgra(src, c.width, c.height, c.stride, out)) << c.width << "x" << c.height;
    EXPECT_EQ(out, reference(src, c.width, c.height, c.stride)) << c.width << "x" << c.height << " stride " << c.stride;
  }
}

TEST(Nv12ToBgra, RefusesFramesItCannotRead) {
  struct Case {
    std::uint32_t width, height, stride;
    std::size_t size;
    const char* error;
  };
  // The first three cases have bytes to spare, so only their shape can be refused. The last needs
  // 7 * 2 + 6 = 20 bytes, as its final row carries no padding.
  const Case cases[] = {
      {5, 2, 7, 100, "bad NV12 size 5x2"},
      {4, 3, 4, 100, "bad NV12 size 4x3"},
      {6, 2, 5, 100, "NV12 rows of 5 bytes are shorter than 6 pixels"},
      {6, 2, 7, 19, "short NV12 frame: 19 bytes, 6x2 needs 20"},
  };
  const std::vector<std::uint8_t> bytes(100, 128);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    auto converted = nv12_to_bgra(std::span(bytes.data(), c.size), c.width, c.height, c.stride, out);
    ASSERT_FALSE(converted) << c.error;
    EXPECT_EQ(converted.error(), c.error);
  }
}

}  // namespace
}  // namespace vcam_core
