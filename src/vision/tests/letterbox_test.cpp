/*
 * Checks how a camera frame is turned upright, scaled to fit a net's input and centred there with
 * black borders. letterbox returns a new RGB picture together with the Fit, the rectangle the
 * camera picture covers; letterbox_into fills one that the caller keeps. The tests go from
 * geometry through orientation and NV12 colours to reuse of memory and refusal of short frames.
 * Expected pixels are read back through one helper that needs the net's width to find a row.
 */
#include "vision/person/letterbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "frames.hpp"

namespace {

using player::look::orientation;
using player::look::Orientation;
using vision::person::Fit;
using vision::person::letterbox;
using vcam_core::DecodedFrame;
using Rgb = std::array<std::uint8_t, 3>;

constexpr Orientation kUpright = orientation(0, false, false);
constexpr Orientation kTurned90 = orientation(90, false, false);

// Rows are packed at three bytes a pixel, so (87, 72) in a net 256 wide starts at (72 * 256 + 87)
// * 3 = 55557. Nothing checks the range: x must be below net_width, or the pixel comes from the
// next row.
Rgb pixel(const vision::person::Letterbox& box, std::uint32_t net_width, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * net_width + x) * 3;
  return {box.rgb[at], box.rgb[at + 1], box.rgb[at + 2]};
}

TEST(Letterbox, FitsTheUprightPictureCentredWithBlackBorders) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    Orientation m;
    std::uint32_t net_width, net_height;
    Fit fit;
  };
  // The smaller of the two scales wins. A 1920 x 1080 camera turned a quarter is 1080 x 1920; into
  // 256 x 144 it scales by 0.075 to 81 x 144, and the border (256 - 81) / 2 = 87.5 is cut to 87.
  // The odd width 1081 scales by 0.1 to 108.
  const Case cases[] = {
      {"landscape camera, unturned", 1920, 1080, kUpright, 256, 144, {0, 0, 256, 144}},
      {"turned a quarter, portrait net", 1920, 1080, kTurned90, 144, 256, {0, 0, 144, 256}},
      {"turned a quarter, landscape net", 1920, 1080, kTurned90, 256, 144, {87, 0, 81, 144}},
      {"4:3 camera", 640, 480, kUpright, 256, 144, {32, 0, 192, 144}},
      {"odd width into the pose net", 1081, 1920, kUpright, 192, 192, {42, 0, 108, 192}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedFrame frame = vision::testing::bgra_camera(c.width, c.height, {10, 20, 30, 255});
    const auto box = letterbox(frame, c.m, c.net_width, c.net_height);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->fit, c.fit);
    ASSERT_EQ(box->rgb.size(), std::size_t{c.net_width} * c.net_height * 3);
    // `right` is one past the last picture column, hence right - 1 for the last coloured pixel and
    // `right` for the first black one.
    const auto left = static_cast<std::uint32_t>(c.fit.x), right = left + static_cast<std::uint32_t>(c.fit.w);
    const std::uint32_t row = c.net_height / 2;
    // The frame's bytes are blue, green, red, so 10, 20, 30 comes out as 30, 20, 10.
    EXPECT_EQ(pixel(*box, c.net_width, left, row), (Rgb{30, 20, 10}));
    EXPECT_EQ(pixel(*box, c.net_width, right - 1, row), (Rgb{30, 20, 10}));
    // Without a left border, left - 1 would wrap round to a huge unsigned index.
    if (left > 0) {
      EXPECT_EQ(pixel(*box, c.net_width, left - 1, row), (Rgb{0, 0, 0}));
    }
    // When the picture reaches the net's edge, column `right` would already be the next row's
    // first pixel.
    if (right < c.net_width) {
      EXPECT_EQ(pixel(*box, c.net_width, right, row), (Rgb{0, 0, 0}));
    }
  }
}

TEST(Letterbox, TurnsAndMirrorsThroughTheOrientation) {
  // A square camera with four coloured quadrants, fitted whole into 32 x 32.
  DecodedFrame frame = vision::testing::black_camera(64, 64);
  const auto quadrant = [](std::uint32_t x, std::uint32_t y) -> Rgb {
    if (y < 32) return x < 32 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
    return x < 32 ? Rgb{0, 0, 255} : Rgb{255, 255, 255};
  };
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 64; ++x) {
      const Rgb rgb = quadrant(x, y);
      std::uint8_t* px = frame.data.data() + (std::size_t{y} * 64 + x) * 4;
      // The camera stores blue first, so the RGB colour is written in reverse.
      px[0] = rgb[2], px[1] = rgb[1], px[2] = rgb[0], px[3] = 255;
    }
  const Rgb red = quadrant(0, 0), green = quadrant(63, 0), blue = quadrant(0, 63), white = quadrant(63, 63);
  struct Case {
    std::uint16_t rotation;
    bool flip_h, flip_v;
    std::array<Rgb, 4> corners;  // top-left, top-right, bottom-left, bottom-right of the upright picture
  };
  // Flips apply after the turn. At 90 the rows are blue, red and white, green; flip_h then gives
  // red, blue and green, white. Flipping first would put white at the top left, so the last case
  // fixes the order.
  const Case cases[] = {
      {0, false, false, {red, green, blue, white}},   {0, true, false, {green, red, white, blue}},
      {0, false, true, {blue, white, red, green}},    {90, false, false, {blue, red, white, green}},
      {180, false, false, {white, blue, green, red}}, {270, false, false, {green, white, red, blue}},
      {90, true, false, {red, blue, green, white}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation << (c.flip_h ? " flip_h" : "") << (c.flip_v ? " flip_v" : ""));
    const auto box = letterbox(frame, orientation(c.rotation, c.flip_h, c.flip_v), 32, 32);
    ASSERT_TRUE(box);
    EXPECT_EQ(pixel(*box, 32, 0, 0), c.corners[0]);
    EXPECT_EQ(pixel(*box, 32, 31, 0), c.corners[1]);
    EXPECT_EQ(pixel(*box, 32, 0, 31), c.corners[2]);
    EXPECT_EQ(pixel(*box, 32, 31, 31), c.corners[3]);
  }
}

TEST(Letterbox, Nv12ColoursFollowTheVideoRangeFormula) {
  // 4 x 4 luma, then two rows of two (U, V) pairs; fitted 1:1 into 4 x 4.
  DecodedFrame frame;
  frame.width = 4;
  frame.height = 4;
  frame.format = vcam_core::PixelFormat::Nv12;
  // 16 luma bytes are followed by 8 chroma bytes; 128 is neutral chroma, so pixels not set below
  // are gray.
  frame.data.assign(16 + 8, 128);
  const auto set = [&](std::uint32_t x, std::uint32_t y, std::uint8_t luma, std::uint8_t u, std::uint8_t v) {
    frame.data[y * 4 + x] = luma;
    // Chroma rows follow the four luma rows, and x is rounded down to even. For (3, 3) the pair is
    // at 5 * 4 + 2 = 22. The four corners fall into four different pairs, so no call overwrites
    // another's colour.
    const std::size_t pair = (4 + y / 2) * 4 + (x & ~1u);
    frame.data[pair] = u;
    frame.data[pair + 1] = v;
  };
  set(0, 0, 16, 128, 128);   // black
  set(3, 0, 235, 128, 128);  // white: 219 x 1.164 = 254.9
  set(0, 3, 81, 90, 240);    // red, whose green and blue fall below 0
  set(3, 3, 126, 100, 150);  // (163.2, 121.1, 71.6)
  const auto box = letterbox(frame, kUpright, 4, 4);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->fit, (Fit{0, 0, 4, 4}));
  EXPECT_EQ(pixel(*box, 4, 0, 0), (Rgb{0, 0, 0}));
  // Fractions are dropped, not rounded: 254.9 becomes 254 here, and 71.6 becomes 71 in the last
  // pixel.
  EXPECT_EQ(pixel(*box, 4, 3, 0), (Rgb{254, 254, 254}));
  EXPECT_EQ(pixel(*box, 4, 0, 3), (Rgb{254, 0, 0}));
  EXPECT_EQ(pixel(*box, 4, 3, 3), (Rgb{163, 121, 71}));
}

// The compose thread fills the same input frame after frame: a picture that
// fills the net after one with borders, and the other way round, come out as
// a fresh letterbox does, in the memory given; a frame that gives nothing
// leaves the input as it was.
TEST(Letterbox, IntoAnInputUsedBefore) {
  DecodedFrame wide = vision::testing::black_camera(1920, 1080), tall = vision::testing::black_camera(1080, 1920);
  // The bytes vary along the picture so that pixels left over from an earlier frame would show; an
  // all-black picture would hide them among the borders.
  for (std::size_t i = 0; i < wide.data.size(); ++i) wide.data[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 0; i < tall.data.size(); ++i) tall.data[i] = static_cast<std::uint8_t>(i * 13);
  vision::person::Letterbox reused;
  // At 256 x 144 the wide picture fills the input and the tall one covers 81 columns, so borders
  // must be blackened anew whenever tall follows wide.
  for (const DecodedFrame* frame : {&wide, &tall, &wide, &tall}) {
    ASSERT_TRUE(vision::person::letterbox_into(*frame, kUpright, 256, 144, reused));
    const auto fresh = letterbox(*frame, kUpright, 256, 144);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(reused.rgb, fresh->rgb) << frame->width << " x " << frame->height;
    EXPECT_EQ(reused.fit, fresh->fit);
  }
  const std::uint8_t* memory = reused.rgb.data();
  // A full copy is taken, as the refused frame is given the same `reused` to write to.
  const auto before = reused;
  EXPECT_FALSE(vision::person::letterbox_into(DecodedFrame{}, kUpright, 256, 144, reused));
  EXPECT_EQ(reused.rgb, before.rgb);
  ASSERT_TRUE(vision::person::letterbox_into(wide, kUpright, 256, 144, reused));
  EXPECT_EQ(reused.rgb.data(), memory) << "the same net size fills the same memory";
}

TEST(Letterbox, FramesTooSmallOrTooShortGiveNothing) {
  const auto nv12 = [](std::uint32_t w, std::uint32_t h, std::size_t bytes) {
    DecodedFrame frame;
    frame.width = w;
    frame.height = h;
    frame.format = vcam_core::PixelFormat::Nv12;
    frame.data.assign(bytes, 128);
    return frame;
  };
  DecodedFrame short_bgra = vision::testing::black_camera(64, 48);
  short_bgra.data.pop_back();
  struct Case {
    const char* name;
    DecodedFrame frame;
    bool usable;
  };
  // The size of the data must reach the last byte read. For 5 x 5 NV12 the last chroma row is 5 +
  // 2 = 7 and its last pair starts at column 4, so 7 * 5 + 4 + 2 = 41 bytes are needed, while 5 *
  // 5 * 3 / 2 gives just 37. Pictures one pixel wide or high are refused even with all their
  // bytes.
  const Case cases[] = {
      {"one pixel wide", vision::testing::black_camera(1, 48), false},
      {"one pixel high", vision::testing::black_camera(64, 1), false},
      {"no size", DecodedFrame{}, false},
      {"BGRA one byte short", short_bgra, false},
      {"NV12 whole", nv12(64, 48, 64 * 48 * 3 / 2), true},
      {"NV12 one byte short", nv12(64, 48, 64 * 48 * 3 / 2 - 1), false},
      // Width x height x 3 / 2 bytes do not reach the last chroma pair of an odd picture.
      {"NV12 odd sizes, no room for the last chroma pair", nv12(5, 5, 5 * 5 * 3 / 2), false},
      {"NV12 odd sizes with the last chroma pair", nv12(5, 5, (5 + 2) * 5 + 4 + 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(letterbox(c.frame, kUpright, 256, 144).has_value(), c.usable);
  }
}

}  // namespace
