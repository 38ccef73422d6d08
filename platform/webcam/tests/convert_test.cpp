#include "webcam/convert.hpp"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>

#include "test_support/guarded_buffer.hpp"
#include "vcam_core/yuv_to_bgra.hpp"

namespace webcam {
namespace {

using Bgra = std::array<std::uint8_t, 4>;

struct Colour {
  std::uint8_t y, u, v;
  Bgra bgra;
};

// BT.601 limited range, worked out by hand from the integer formula.
constexpr Colour kColours[] = {
    {16, 128, 128, {0, 0, 0, 255}},        // black
    {235, 128, 128, {255, 255, 255, 255}}, // white
    {126, 128, 128, {128, 128, 128, 255}}, // grey
    {81, 90, 240, {0, 0, 255, 255}},       // red
    {145, 54, 34, {1, 255, 0, 255}},       // green
    {41, 240, 110, {255, 0, 0, 255}},      // blue (the blue channel clips)
    {0, 0, 0, {0, 135, 0, 255}},           // below the range: clamped, not wrapped
    {255, 255, 255, {255, 125, 255, 255}}, // above the range
};

Bgra pixel(const std::vector<std::uint8_t>& out, std::size_t i) {
  return {out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]};
}

TEST(Convert, YuyvColourTable) {
  for (const auto& c : kColours) {
    // 2x2 pixels in rows of 6 bytes, the last 2 of each row padding.
    const std::vector<std::uint8_t> src = {c.y, c.u, c.y, c.v, 9, 9, c.y, c.u, c.y, c.v};
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(yuyv_to_bgra(src, 2, 2, 6, out));
    ASSERT_EQ(out.size(), 16u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(pixel(out, i), c.bgra) << int(c.y) << " " << i;
  }
}

TEST(Convert, Nv12ColourTable) {
  for (const auto& c : kColours) {
    // 2x2 luma in rows of 3 bytes, then one chroma row.
    const std::vector<std::uint8_t> src = {c.y, c.y, 7, c.y, c.y, 7, c.u, c.v};
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(vcam_core::nv12_to_bgra(src, 2, 2, 3, out));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(pixel(out, i), c.bgra) << int(c.y) << " " << i;
  }
}

TEST(Convert, EachPixelKeepsItsOwnLumaAndPairsShareChroma) {
  // YUYV: Y0 U Y1 V; the second pixel of a pair differs only by its luma.
  const std::vector<std::uint8_t> yuyv = {16, 128, 235, 128, 81, 90, 145, 240};
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(yuyv_to_bgra(yuyv, 4, 1, 8, out));
  EXPECT_EQ(pixel(out, 0), (Bgra{0, 0, 0, 255}));
  EXPECT_EQ(pixel(out, 1), (Bgra{255, 255, 255, 255}));
  EXPECT_EQ(pixel(out, 2), (Bgra{0, 0, 255, 255}));
  EXPECT_EQ(pixel(out, 3), (Bgra{74, 74, 255, 255}));

  // NV12: the chroma row under two luma rows serves both of them.
  const std::vector<std::uint8_t> nv12 = {81, 81, 16, 16, 235, 235, 126, 126, 90, 240, 128, 128};
  ASSERT_TRUE(vcam_core::nv12_to_bgra(nv12, 4, 2, 4, out));
  EXPECT_EQ(pixel(out, 0), (Bgra{0, 0, 255, 255}));
  EXPECT_EQ(pixel(out, 2), (Bgra{0, 0, 0, 255}));
  EXPECT_EQ(pixel(out, 4), (Bgra{178, 179, 255, 255}));
  EXPECT_EQ(pixel(out, 7), (Bgra{128, 128, 128, 255}));
}

TEST(Convert, RejectsShortAndOddFrames) {
  std::vector<std::uint8_t> out;
  const std::vector<std::uint8_t> bytes(100, 128);
  struct Case {
    const char* what;
    bool nv12;
    std::uint32_t w, h, stride;
    std::size_t size;
  };
  const Case cases[] = {
      {"odd YUYV width", false, 3, 2, 6, 12},     {"zero height", false, 2, 0, 4, 8},
      {"stride below a row", false, 4, 2, 6, 16}, {"YUYV one byte short", false, 4, 2, 8, 15},
      {"odd NV12 height", true, 4, 3, 4, 100},    {"NV12 one byte short", true, 4, 2, 4, 11},
  };
  for (const auto& c : cases) {
    const std::span<const std::uint8_t> src(bytes.data(), c.size);
    auto result = c.nv12 ? vcam_core::nv12_to_bgra(src, c.w, c.h, c.stride, out)
                         : yuyv_to_bgra(src, c.w, c.h, c.stride, out);
    EXPECT_FALSE(result) << c.what;
  }
  // The last row needs no padding after it.
  EXPECT_TRUE(yuyv_to_bgra(std::span(bytes.data(), 16), 4, 2, 8, out));
  EXPECT_TRUE(vcam_core::nv12_to_bgra(std::span(bytes.data(), 12), 4, 2, 4, out));
}

using Rgb = std::array<std::uint8_t, 3>;

// A JPEG whose columns below w / 2 are `left` and the others `right`.
std::vector<std::uint8_t> split_jpeg(int w, int h, Rgb left, Rgb right, int subsampling) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const Rgb& c = static_cast<int>(i / 3 % static_cast<std::size_t>(w)) < w / 2 ? left : right;
    std::copy(c.begin(), c.end(), rgb.begin() + static_cast<std::ptrdiff_t>(i));
  }
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, subsampling, 95, 0), 0);
  std::vector<std::uint8_t> out(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(tj);
  return out;
}

std::vector<std::uint8_t> solid_jpeg(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return split_jpeg(w, h, {r, g, b}, {r, g, b}, TJSAMP_422);
}

TEST(Convert, MjpegDecodesToOpaqueBgra) {
  const auto jpeg = solid_jpeg(32, 16, 200, 100, 50);
  MjpegDecoder decoder;
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(decoder.decode(jpeg, 32, 16, out));
  ASSERT_EQ(out.size(), 32u * 16 * 4);
  for (std::size_t i = 0; i < 32 * 16; i += 37) {
    const Bgra p = pixel(out, i);
    EXPECT_NEAR(p[0], 50, 3);
    EXPECT_NEAR(p[1], 100, 3);
    EXPECT_NEAR(p[2], 200, 3);
    EXPECT_EQ(p[3], 255);
  }
}

TEST(Convert, MjpegRefusesOtherSizesAndDamagedFrames) {
  const auto jpeg = solid_jpeg(32, 16, 1, 2, 3);
  MjpegDecoder decoder;
  std::vector<std::uint8_t> out;
  auto wrong = decoder.decode(jpeg, 64, 16, out);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "MJPEG frame is 32x16, the camera was set to 64x16");
  EXPECT_TRUE(out.empty()) << "nothing is allocated for a frame that will not be used";
  EXPECT_FALSE(decoder.decode(std::span(jpeg.data(), 20), 32, 16, out));
  EXPECT_FALSE(decoder.decode({}, 32, 16, out));
  const std::vector<std::uint8_t> junk(500, 0x42);
  EXPECT_FALSE(decoder.decode(junk, 32, 16, out));
}

// Frames of every width, in the two subsamplings webcams send, decoded into a
// buffer of exactly width x height x 4 bytes whose end touches an
// inaccessible page: a byte written past the frame ends the test program in
// every build. The ends of a few rows show the rows are packed and complete.
TEST(Convert, MjpegFramesOfEveryWidthStayInsideTheCallersBuffer) {
  const Rgb left{0x30, 0x50, 0xC0}, right{0xC0, 0x50, 0x30};
  for (const auto& [w, h] : {std::pair{1080u, 1920u}, {540u, 960u}, {1u, 1u}, {17u, 9u}, {1920u, 1080u}}) {
    for (const int subsampling : {TJSAMP_420, TJSAMP_422}) {
      SCOPED_TRACE(testing::Message() << w << "x" << h << " subsampling " << subsampling);
      const auto jpeg = split_jpeg(static_cast<int>(w), static_cast<int>(h), left, right, subsampling);
      MjpegDecoder decoder;
      test_support::GuardedBuffer frame(std::size_t{w} * h * 4);
      ASSERT_TRUE(decoder.decode_into(jpeg, w, h, frame.span()));
      for (const std::uint32_t y : {0u, h / 2, h - 1}) {
        const std::uint8_t* row = frame.data() + std::size_t{y} * w * 4;
        const auto expect = [](const std::uint8_t* px, const Rgb& c) {
          EXPECT_NEAR(px[0], c[2], 12);
          EXPECT_NEAR(px[1], c[1], 12);
          EXPECT_NEAR(px[2], c[0], 12);
          EXPECT_EQ(px[3], 255);
        };
        if (w > 1) expect(row, left);
        expect(row + (w - 1) * 4, right);
      }
    }
  }
  test_support::GuardedBuffer small(32 * 16 * 4 - 1);
  MjpegDecoder decoder;
  auto refused = decoder.decode_into(solid_jpeg(32, 16, 1, 2, 3), 32, 16, small.span());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "MJPEG buffer too small: 2047 < 2048");
}

}  // namespace
}  // namespace webcam
