#include "renderer/overlay/hint_picture.hpp"

#include <gtest/gtest.h>

namespace renderer::overlay {
namespace {

TEST(HintPictureTest, TheCanvasIs1280WideInTheTargetsShape) {
  struct Case {
    std::uint32_t width, height, canvas_height;
  };
  for (const Case& c : {Case{1920, 1080, 720}, Case{1080, 1920, 2275}, Case{4000, 100, 360}, Case{100, 4000, 2560},
                        Case{0, 0, 1280}, Case{0, 720, 2560}})
    EXPECT_EQ(hint_height(c.width, c.height), c.canvas_height) << c.width << " x " << c.height;
  const auto picture = hint_picture(1080, 1920);
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->width, 1280u);
  EXPECT_EQ(picture->height, 2275u);
  EXPECT_EQ(picture->rgba.size(), 1280u * 2275 * 4);
}

std::uint8_t alpha_at(const OverlayPicture& picture, std::uint32_t column, std::uint32_t row) {
  return picture.rgba[(std::size_t{row} * picture.width + column) * 4 + 3];
}

TEST(HintPictureTest, DarkCapsuleBehindWhiteText) {
  const auto picture = hint_picture(1920, 1080);
  ASSERT_TRUE(picture) << picture.error();
  struct Case {
    std::uint32_t column, row;
    std::uint8_t alpha;
  };
  for (const Case& c : {
           Case{341, 70, 209},  // inside: 82 % black
           Case{640, 40, 209},  // the top row, half a pixel from the edge
           Case{640, 99, 209},
           Case{340, 66, 166},  // the soft edge
           Case{340, 40, 0},    // the corner, outside the round end
           Case{640, 39, 0},    // above the capsule
           Case{640, 100, 0},   // below it
           Case{300, 70, 0},
       })
    EXPECT_EQ(alpha_at(*picture, c.column, c.row), c.alpha) << c.column << "," << c.row;
  // The text: opaque white pixels inside the capsule, and only colour where
  // the text is (premultiplied black elsewhere).
  bool white = false;
  for (std::uint32_t row = 52; row < 89; ++row)
    for (std::uint32_t column = 382; column < 898; ++column) {
      const std::size_t at = (std::size_t{row} * picture->width + column) * 4;
      white = white || (picture->rgba[at] == 255 && picture->rgba[at + 3] == 255);
    }
  EXPECT_TRUE(white);
  EXPECT_EQ(picture->rgba[(70 * 1280 + 341) * 4], 0);
}

}  // namespace
}  // namespace renderer::overlay
