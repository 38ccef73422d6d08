/*
 * Checks the conversion of camera frames to the small upright gray picture. Each test builds a
 * tiny or plain frame, passes it with an orientation to Gray::from_frame, and compares size or
 * pixels with values worked out by hand. Small frames are enlarged, so one source pixel becomes a
 * block and the corners are enough to tell how the picture was turned. Frames without size or with
 * too few bytes must give no picture.
 */
#include "vision/face/gray.hpp"

#include <gtest/gtest.h>

#include <array>

#include "frames.hpp"

namespace {

using vision::face::Gray;
using player::look::orientation;
using vcam_core::DecodedFrame;
using vcam_core::PixelFormat;

// The data stays empty; a test has to fill it before the frame can be used.
DecodedFrame sized(std::uint32_t w, std::uint32_t h, PixelFormat format) {
  DecodedFrame f;
  f.width = w;
  f.height = h;
  f.format = format;
  return f;
}

DecodedFrame bgra(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> pixel = {0, 0, 0, 255}) {
  DecodedFrame f = vision::testing::bgra_camera(w, h, pixel);
  f.format = PixelFormat::Bgra;
  return f;
}

TEST(GrayFromFrame, SizesAreEvenWithTheLongerSide480) {
  struct Case {
    std::uint32_t w, h;
    std::uint16_t rotation;
    std::uint32_t gray_w, gray_h;
  };
  // A quarter turn swaps the sides before scaling. For 641 x 3 the short side is 3 * 480 / 641 =
  // 2.25, which becomes the even 2; a 1 x 1 frame is enlarged to 480 x 480.
  for (const Case c : {Case{1920, 1080, 0, 480, 270}, Case{1920, 1080, 90, 270, 480}, Case{1920, 1080, 270, 270, 480},
                       Case{1280, 720, 0, 480, 270}, Case{641, 3, 0, 480, 2}, Case{1, 1, 0, 480, 480},
                       Case{3, 641, 90, 480, 2}}) {
    const auto gray = Gray::from_frame(bgra(c.w, c.h), orientation(c.rotation, false, false));
    ASSERT_TRUE(gray) << c.w << "x" << c.h;
    EXPECT_EQ(gray->width, c.gray_w) << c.w << "x" << c.h << " turned " << c.rotation;
    EXPECT_EQ(gray->height, c.gray_h) << c.w << "x" << c.h << " turned " << c.rotation;
    EXPECT_EQ(gray->pixels.size(), std::size_t{c.gray_w} * c.gray_h);
  }
}

TEST(GrayFromFrame, BgraUsesIntegerLumaWeights) {
  struct Case {
    std::array<std::uint8_t, 4> bgra;
    std::uint8_t gray;
  };
  // Bytes are in the order blue, green, red, alpha. The colours alone give 76 + 149 + 28 = 253
  // while white gives 255, so the products must be added before the fraction is dropped.
  for (const Case c : {Case{{255, 255, 255, 255}, 255}, Case{{0, 0, 255, 255}, 76}, Case{{0, 255, 0, 255}, 149},
                       Case{{255, 0, 0, 255}, 28}, Case{{0, 0, 0, 0}, 0}}) {
    const auto gray = Gray::from_frame(bgra(1, 1, c.bgra), orientation(0, false, false));
    ASSERT_TRUE(gray);
    for (const std::uint8_t g : gray->pixels) ASSERT_EQ(g, c.gray);  // every pixel copies the one pixel
  }
}

TEST(GrayFromFrame, Nv12ReadsLumaOnlyAndAcceptsALumaOnlyFrame) {
  DecodedFrame f = sized(4, 2, PixelFormat::Nv12);
  f.data = {10, 20, 30, 40, 50, 60, 70, 80};  // exactly width x height: no chroma
  const auto gray = Gray::from_frame(f, orientation(0, false, false));
  ASSERT_TRUE(gray);
  ASSERT_EQ(gray->width, 480u);
  ASSERT_EQ(gray->height, 240u);
  EXPECT_EQ(gray->pixels.front(), 10);
  // Index 479 ends the first row. Each source pixel spans 480 / 4 = 120 columns, so this is the
  // fourth one, 40.
  EXPECT_EQ(gray->pixels[479], 40);
  EXPECT_EQ(gray->pixels.back(), 80);
}

TEST(GrayFromFrame, TurnsAndFlipsThePictureUpright) {
  // A 2 x 2 luma picture: 1 2 / 3 4.
  DecodedFrame f = sized(2, 2, PixelFormat::Nv12);
  f.data = {1, 2, 3, 4};
  struct Case {
    std::uint16_t rotation;
    bool flip_h, flip_v;
    std::array<std::uint8_t, 4> corners;  // top-left, top-right, bottom-left, bottom-right
  };
  // Rotation is clockwise: at 90 the left column 1, 3 becomes the top row, read as 3, 1.
  for (const Case c : {Case{0, false, false, {1, 2, 3, 4}}, Case{90, false, false, {3, 1, 4, 2}},
                       Case{180, false, false, {4, 3, 2, 1}}, Case{270, false, false, {2, 4, 1, 3}},
                       Case{0, true, false, {2, 1, 4, 3}}, Case{0, false, true, {3, 4, 1, 2}}}) {
    const auto gray = Gray::from_frame(f, orientation(c.rotation, c.flip_h, c.flip_v));
    ASSERT_TRUE(gray);
    const auto& p = gray->pixels;
    const std::size_t w = gray->width;
    // p.size() - w is the first pixel of the last row, the bottom-left corner.
    EXPECT_EQ((std::array{p.front(), p[w - 1], p[p.size() - w], p.back()}), c.corners)
        << c.rotation << " " << c.flip_h << " " << c.flip_v;
  }
}

TEST(GrayFromFrame, RefusesEmptyAndShortFrames) {
  DecodedFrame short_bgra = bgra(4, 4);
  short_bgra.data.pop_back();
  DecodedFrame short_nv12 = sized(4, 4, PixelFormat::Nv12);
  // A 4 x 4 picture needs 16 luma bytes, so 15 is one short; the BGRA frame above has 63 of its 64
  // bytes.
  short_nv12.data.resize(15);
  for (const DecodedFrame& f : {bgra(0, 4), bgra(4, 0), short_bgra, short_nv12, DecodedFrame{}})
    EXPECT_FALSE(Gray::from_frame(f, orientation(0, false, false))) << f.width << "x" << f.height;
}

}  // namespace
