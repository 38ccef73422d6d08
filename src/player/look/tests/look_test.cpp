/*
 * Checks the arithmetic of looks at its limits: sanitizing, the compositor transform, the green
 * key parameters and the mapping from output points to picture points. Most range tests feed a
 * value outside the limits through sanitized() and compare the result, so a changed limit in the
 * code needs the matching numbers changed here.
 */
#include "player/look/look.hpp"

#include <gtest/gtest.h>

namespace {

using player::look::Crop;
using player::look::Green;
using player::look::Look;
using player::look::Window;

TEST(Look, DefaultGivesTheIdentityTransform) {
  const auto t = Look{}.sanitized().transform();
  EXPECT_EQ(t.rect, (std::array<float, 4>{0, 0, 1, 1}));
  EXPECT_EQ(t.m, (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(t.color, (std::array<float, 4>{1, 0, 1, 1}));
  EXPECT_EQ(t.crop, (std::array<float, 4>{0, 0, 1, 1}));
}

// The pairs sit on both sides of each rounding boundary, such as 44 and 45. For the largest input,
// (65535 + 45) / 90 is 728, a multiple of four, hence 0.
TEST(Look, RotationRoundsToTheNearestQuarterTurn) {
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {{0, 0},     {44, 0},    {45, 90},   {134, 90},
                                                           {135, 180}, {224, 180}, {225, 270}, {314, 270},
                                                           {315, 0},   {360, 0},   {404, 0},   {65535, 0}};
  for (auto [in, out] : cases) {
    Look l;
    l.rotation = in;
    EXPECT_EQ(l.sanitized().rotation, out) << in;
  }
}

// Left 9600 is cut to 9500, which uses up the whole allowance and forces right to 0. Top and
// bottom follow the same rule.
TEST(Look, CropKeepsFivePercentAndLeftWins) {
  struct Case {
    Crop in, out;
  };
  for (const Case& c : {Case{{9600, 0, 300, 0}, {9500, 0, 0, 0}}, Case{{5000, 0, 5000, 0}, {5000, 0, 4500, 0}},
                        Case{{0, 9999, 0, 9999}, {0, 9500, 0, 0}}}) {
    Look l;
    l.crop = c.in;
    EXPECT_EQ(l.sanitized().crop, c.out);
  }
  // Called on the raw crop, since window() applies the limits itself.
  EXPECT_DOUBLE_EQ((Crop{5000, 0, 5000, 0}.window().w), 0.05);
}

// With width 1080 the bounds for x are 64 - 1080 = -1016 and 1080 - 64 = 1016.
TEST(Look, RectKeepsSixtyFourPixelsOnTheOutput) {
  struct Case {
    std::int32_t x;
    std::uint32_t w;
    std::int32_t want_x;
    std::uint32_t want_w;
  };
  for (const Case& c : {Case{0, 10, 0, 64}, Case{0, 5000, 0, 4320}, Case{-2000, 1080, -1016, 1080},
                        Case{2000, 1080, 1016, 1080}}) {
    Look l;
    l.rect.x = c.x;
    l.rect.w = c.w;
    const auto s = l.sanitized();
    EXPECT_EQ(s.rect.x, c.want_x);
    EXPECT_EQ(s.rect.w, c.want_w);
  }
}

TEST(Look, GradesAndGlowAreClampedOnUse) {
  Look l;
  l.brightness = 300;
  l.gamma = -300;
  l.green.glow = 255;
  l.green.strength = 1000;
  const auto s = l.sanitized();
  EXPECT_EQ(s.brightness, 100);
  EXPECT_EQ(s.gamma, -100);
  EXPECT_EQ(s.green.glow, 100);
  EXPECT_EQ(s.green.strength, 100);
  // Taken from the unsanitized look on purpose: params() must cap glow 255 at 100 itself.
  EXPECT_EQ(l.green.params().spill, 1.0f);
  EXPECT_FLOAT_EQ(s.transform().color[1], 0.5f);
  EXPECT_FLOAT_EQ(s.transform().color[2], 2.0f);
}

// A horizontal flip negates the first column and a vertical flip the second. So 90 with a
// horizontal flip equals 270 with a vertical one, and both flips together equal a half turn.
TEST(Look, MatrixOfEachTurnAndMirror) {
  struct Case {
    std::uint16_t rotation;
    bool fh, fv;
    std::array<float, 4> m;
  };
  for (const Case& c : {Case{0, false, false, {1, 0, 0, 1}}, Case{0, true, true, {-1, 0, 0, -1}},
                        Case{90, false, false, {0, 1, -1, 0}}, Case{90, true, false, {0, 1, 1, 0}},
                        Case{180, false, false, {-1, 0, 0, -1}}, Case{270, false, false, {0, -1, 1, 0}},
                        Case{270, false, true, {0, 1, 1, 0}}}) {
    Look l;
    l.rotation = c.rotation;
    l.flip_h = c.fh;
    l.flip_v = c.fv;
    EXPECT_EQ(l.sanitized().transform().m, c.m) << c.rotation << c.fh << c.fv;
  }
}

// At strength 100 the thresholds are halved and similarity is 0.3 + 0.2; at -100 they grow by half
// and similarity is 0.3 - 0.2. Colour bytes are divided by 255, so 51 becomes 0.2.
TEST(Green, ParamsFollowStrengthAndSoftness) {
  const auto d = Green{}.params();
  EXPECT_FLOAT_EQ(d.lead_low, 0.015f);
  EXPECT_FLOAT_EQ(d.lead_high, 0.05f);
  EXPECT_FLOAT_EQ(d.sat_low, 0.04f);
  EXPECT_FLOAT_EQ(d.sat_high, 0.075f);
  EXPECT_FLOAT_EQ(d.key_g, 0.85f);
  EXPECT_FLOAT_EQ(d.key_b, 0.2f);
  EXPECT_FLOAT_EQ(d.similarity, 0.3f);
  EXPECT_FLOAT_EQ(d.smoothness, 0.1f);
  EXPECT_FLOAT_EQ(d.spill, 1.0f);

  Green strong;
  strong.strength = 100;
  strong.softness = 100;
  const auto s = strong.params();
  EXPECT_FLOAT_EQ(s.lead_low, 0.0075f);
  EXPECT_FLOAT_EQ(s.sat_high, 0.0375f);
  EXPECT_FLOAT_EQ(s.similarity, 0.5f);
  EXPECT_FLOAT_EQ(s.smoothness, 0.2f);

  Green weak;
  weak.strength = -100;
  weak.softness = -100;
  weak.color = player::look::Rgb{255, 0, 51};
  const auto w = weak.params();
  EXPECT_FLOAT_EQ(w.lead_high, 0.075f);
  EXPECT_FLOAT_EQ(w.similarity, 0.1f);
  EXPECT_FLOAT_EQ(w.smoothness, 0.05f);
  EXPECT_FLOAT_EQ(w.key_r, 1.0f);
  EXPECT_FLOAT_EQ(w.key_b, 0.2f);
}

// An unset colour differs from black, and an unset screen differs from screen 0.
TEST(Green, EqualityComparesColoursAndScreensByPresence) {
  Green a, b;
  EXPECT_EQ(a, b);
  b.color = player::look::Rgb{0, 0, 0};
  EXPECT_NE(a, b);
  a.color = player::look::Rgb{0, 0, 0};
  EXPECT_EQ(a, b);
  a.screen = 0;
  EXPECT_NE(a, b);
}

TEST(SourcePoint, MapsOutputPointsIntoThePicture) {
  const Look look;
  const Window full;
  auto same = player::look::source_point(look, full, 1080, 1920, 0.25, 0.75);
  ASSERT_TRUE(same);
  EXPECT_DOUBLE_EQ(same->first, 0.25);
  EXPECT_DOUBLE_EQ(same->second, 0.75);

  // The scales are 1080 / 1920 = 0.5625 and 1920 / 1080 = 1.7778, so only 0.31640625 of the width
  // shows. The left edge is then 0.5 - 0.31640625 / 2 = 0.341796875.
  auto wide = player::look::source_point(look, full, 1920, 1080, 0.0, 0.5);
  ASSERT_TRUE(wide);
  EXPECT_DOUBLE_EQ(wide->first, 0.341796875);

  // Right and bottom edges are exclusive, and a picture without width has no points.
  EXPECT_FALSE(player::look::source_point(look, full, 1080, 1920, 1.0, 0.5));
  EXPECT_FALSE(player::look::source_point(look, full, 1080, 1920, 0.5, 1.0));
  EXPECT_FALSE(player::look::source_point(look, full, 0, 1920, 0.5, 0.5));
}

TEST(SourcePoint, QuarterTurnSwapsTheAxes) {
  Look look;
  look.rotation = 90;
  // The output's top-left area shows the picture's bottom-left after a clockwise turn.
  auto p = player::look::source_point(look.sanitized(), Window{}, 1920, 1080, 0.0, 0.0);
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->first, 0.0);
  EXPECT_NEAR(p->second, 1.0, 1e-9);
}

}  // namespace
