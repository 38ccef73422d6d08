#pragma once
// The committed loop and shield fixtures (tests/data, made by its
// make-fixtures.sh) and what a stage picture of them must show.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "headless_lines.hpp"
#include "picture_decode/png_rgba.hpp"
#include "renderer/command_line.hpp"
#include "test_support/test_data.hpp"

namespace renderer {

// The assets folder of the committed fixtures.
inline std::string fixture_assets() { return test_support::test_data().string(); }

// The pixel at (x, y) is within a few steps of the colour 0xRRGGBB.
inline ::testing::AssertionResult near_colour(const picture_decode::png::Rgba& picture, std::uint32_t x,
                                              std::uint32_t y, std::uint32_t rgb) {
  const std::size_t at = (std::size_t{y} * picture.width + x) * 4;
  for (int c = 0; c < 3; ++c) {
    const int want = static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF);
    if (std::abs(picture.bytes[at + c] - want) > 8)
      return ::testing::AssertionFailure() << "channel " << c << " at " << x << ", " << y << " is "
                                           << int{picture.bytes[at + c]} << ", not " << want;
  }
  return ::testing::AssertionSuccess();
}

// The same at the place of full-HD pixel (x, y) in a picture of the stage at any size.
inline ::testing::AssertionResult near_colour_at_hd(const picture_decode::png::Rgba& picture, std::uint32_t x,
                                                    std::uint32_t y, std::uint32_t rgb) {
  return near_colour(picture, x * picture.width / kHeadlessWidth, y * picture.height / kHeadlessHeight, rgb);
}

// The 1080 x 1920 loop "halves" behind the stage and the 320 x 240 shield
// "flag" in the nickname's place.
inline std::string shielded_loop_line() {
  std::string line = headless_settings_line(R"({"kind":"loop","id":"halves"})", fixture_assets());
  const std::string hidden = R"("nickname":{"show":false,"text":"")";
  line.replace(line.find(hidden), hidden.size(), R"("nickname":{"show":true,"text":"Zed","shield":"flag")");
  return line;
}

// The loop's two halves in their colours, its time mark (full-HD stage
// columns 1067 to 1778, rows 78 to 256, the shield's top edge at row 108) in
// `mark`, and the shield at the stage's centre in `shield`, in a picture of
// the stage drawn at `width` x `height`.
inline void expect_loop_and_shield(const picture_decode::png::Rgba& picture, std::uint32_t mark, std::uint32_t shield,
                                   const std::string& when, std::uint32_t width = kHeadlessWidth,
                                   std::uint32_t height = kHeadlessHeight) {
  ASSERT_EQ(picture.width, width) << when;
  ASSERT_EQ(picture.height, height) << when;
  for (std::uint32_t y : {20u, 1060u}) {
    EXPECT_TRUE(near_colour_at_hd(picture, 10, y, 0x3050C0)) << when;
    EXPECT_TRUE(near_colour_at_hd(picture, 1900, y, 0xC05030)) << when;
  }
  EXPECT_TRUE(near_colour_at_hd(picture, 1650, 92, mark)) << when;
  EXPECT_TRUE(near_colour_at_hd(picture, 960, 540, shield)) << when;
}

}  // namespace renderer
