// Caption lines, backdrops and haze on a caller's buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stage_overlay/caption.hpp"

namespace stage_overlay::caption {
namespace {

const Style kStyle{0, 2'000'000, {255, 255, 255}, {0xFF, 0x2B, 0xD6}, {0x00, 0xF0, 0xFF}, false};

// Colour never exceeds alpha, as premultiplied pixels require. The second pixel has i = 4, so a =
// 28 and its bytes are 14, 9, 28, 28.
std::vector<std::uint8_t> pattern(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    const auto a = static_cast<std::uint8_t>(i * 7 % 256);
    px[i] = a / 2, px[i + 1] = a / 3, px[i + 2] = a, px[i + 3] = a;
  }
  return px;
}

// Steps are 8 times a power of 1.125. Size 20 lies between step 7 (about 18.25) and step 8 (about
// 20.53), so it takes 18.25.
TEST(Ladder, SnapsDownToEighthSteps) {
  EXPECT_FLOAT_EQ(laddered(20), static_cast<float>(8 * std::pow(1.125, 7)));
  // A size already on a step must stay there; a small rounding error in finding k would otherwise
  // drop it a whole step.
  for (int k = 0; k <= 12; ++k) {
    const float step = static_cast<float>(8 * std::pow(1.125, k));
    EXPECT_FLOAT_EQ(laddered(step), step) << k;
  }
  // The ladder goes on below 8: size 5 takes step -4, about 4.99. Zero, negative and NaN sizes
  // have no step and come back as they are.
  EXPECT_FLOAT_EQ(laddered(5), static_cast<float>(8 * std::pow(1.125, -4)));
  EXPECT_EQ(laddered(0), 0);
  EXPECT_EQ(laddered(-3), -3);
  EXPECT_TRUE(std::isnan(laddered(std::nanf(""))));
}

// The starting size is 0.8 of the box height, 40, snapped down to about 36.99. The box is half the
// text's natural width, so even at 55 percent the line is too wide and has to be cut as well. The
// two dots count towards the width that must fit.
TEST(Fit, AWideLineShrinksTo55PercentAndIsCut) {
  const draw::Face& face = draw::faces::FACES[0];
  const float size = laddered(0.8f * 50);
  const std::string text = "A caption line far too long for its box";
  const float natural = draw::Type{face, size}.width(text);
  const Fitted fitted = fit(text, {0, 0, static_cast<std::uint32_t>(natural / 2), 50}, face);
  EXPECT_FLOAT_EQ(fitted.size, 0.55f * size);
  ASSERT_GE(fitted.text.size(), 3u);
  EXPECT_EQ(fitted.text.substr(fitted.text.size() - 2), "..");
  EXPECT_LE((draw::Type{face, fitted.size}.width(fitted.text)), natural / 2);

  const Fitted roomy = fit("Short", {0, 0, 1000, 50}, face);
  EXPECT_EQ(roomy.size, size);
  EXPECT_EQ(roomy.text, "Short");
}

// An unknown name falls back to the first built-in face, while an empty name asks for the system
// face and falls back only when there is none.
TEST(TextWidthIn, ChoosesTheFaceByNameAtTheLadderedSize) {
  EXPECT_EQ(text_width_in("SCORE", "Bebas Neue", 20), (draw::Type{draw::faces::FACES[1], laddered(20)}.width("SCORE")));
  EXPECT_EQ(text_width_in("SCORE", "Anything", 20), (draw::Type{draw::faces::FACES[0], laddered(20)}.width("SCORE")));
  EXPECT_EQ(&face_for("Anything"), &draw::faces::FACES[0]);
  const draw::Face* system = draw::text_face::FACE.get();
  EXPECT_EQ(&face_for(""), system ? system : &draw::faces::FACES[0]);
}

// The centre uses whole-number halves: 101 / 2 and 100 / 2 are both 50, so the pixels match, while
// 102 gives 51 and moves the text.
TEST(DrawLineIn, OddWidthsCentreOnTheIntegerHalf) {
  auto line_in = [](std::uint32_t box_w) {
    std::vector<std::uint8_t> px(160 * 40 * 4);
    draw_line_in(px, 160, 40, {10, 0, box_w, 40}, "AB", kStyle, 7, "");
    return px;
  };
  EXPECT_EQ(line_in(101), line_in(100));
  EXPECT_NE(line_in(102), line_in(100));
}

// The buffer is one pixel short of 160 x 40, and the call must draw nothing at all rather than
// draw as far as the buffer reaches.
TEST(DrawLineIn, LeavesAMismatchedBufferAlone) {
  std::vector<std::uint8_t> px(160 * 40 * 4 - 4);
  draw_line_in(px, 160, 40, {0, 0, 160, 40}, "AB", kStyle, 7, "");
  EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint8_t b) { return b == 0; }));
}

// The second call differs only in its fade, which shows that the first left the pixels alone
// because of the fade and not because the lines or boxes draw nothing.
TEST(Draw, FadeZeroChangesNothing) {
  std::vector<std::uint8_t> px = pattern(200, 80);
  const std::vector<std::uint8_t> before = px;
  const Line lines[] = {{{10, 10, 180, 30}, "First line"}, {{10, 40, 180, 30}, "Second"}};
  draw(px, 200, 80, {0, 0, 200, 80}, lines, 0, 0xFF202020, kStyle);
  EXPECT_EQ(px, before);
  draw(px, 200, 80, {0, 0, 200, 80}, lines, 1, 0xFF202020, kStyle);
  EXPECT_NE(px, before);
}

// The box covers x 20 to 180 and y 10 to 90, with its centre at (100, 50). The corner points
// tested lie just inside it, so their zero alpha comes from the falloff, while (60, 50), halfway
// to the left edge, is partly shaded.
TEST(Haze, ShadesTheCentreMostAndLeavesTheCorners) {
  std::vector<std::uint8_t> px(200 * 100 * 4);
  haze(px, 200, 100, {20, 10, 160, 80}, 0xFF3050A0, 1);
  auto alpha = [&](int x, int y) { return px[(y * 200 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(21, 11), 0);
  EXPECT_EQ(alpha(178, 88), 0);
  EXPECT_EQ(alpha(10, 50), 0) << "outside the box";
  EXPECT_GE(alpha(100, 50), 250);
  EXPECT_GT(alpha(100, 50), alpha(60, 50));
  EXPECT_GT(alpha(60, 50), 0);
  // A box without width and a strength of 0 each leave the buffer untouched.
  std::vector<std::uint8_t> none(200 * 100 * 4);
  haze(none, 200, 100, {20, 10, 0, 80}, 0xFF3050A0, 1);
  haze(none, 200, 100, {20, 10, 160, 80}, 0xFF3050A0, 0);
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace stage_overlay::caption
