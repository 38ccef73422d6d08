// Text, glitch frames and power cards as a person sees them, against goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw_fixture.hpp"
#include "stage_overlay/caption.hpp"
#include "stage_overlay/power.hpp"
#include "test_support/golden.hpp"

namespace stage_overlay::draw {
namespace {

using testing::Canvas;
using testing::theme_named;

constexpr Color kGround{0.16f, 0.18f, 0.24f, 1};

void ground(Surface& s) {
  s.paint(rect(0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())), Solid{kGround}, false);
}

// Both faces at four sizes, each row a quarter pixel further right and down.
void sample_lines(Canvas& c) {
  ground(c.surface);
  const float sizes[] = {11, 16, 24.5f, 36};
  float y = 14;
  int row = 0;
  for (float size : sizes) {
    for (std::size_t f = 0; f < faces::FACES.size(); ++f) {
      const float phase = 0.25f * static_cast<float>(row % 4);
      const Type type{faces::FACES[f], size, 1, f == 0 ? themes::Rgb{255, 255, 255} : themes::Rgb{255, 214, 64},
                      f == 1};
      c.surface.text(type, f == 0 ? "Quick zephyr 1,234 AV" : "SCORE 09:58 AV WAVY", Align::Left, 8 + phase,
                     y + phase);
      y += size * 0.9f + 8;
      ++row;
    }
  }
}

class TextGolden : public ::testing::TestWithParam<const char*> {};

// "comic" draws an outline around text, "glass" a drop shadow.
TEST_P(TextGolden, BothFacesAtSeveralSizesAndPhases) {
  Canvas c(380, 250, theme_named(GetParam()));
  sample_lines(c);
  EXPECT_TRUE(test_support::matches_golden(std::string("text-") + GetParam(), c.width, c.height, c.pixels));
}

INSTANTIATE_TEST_SUITE_P(Themes, TextGolden, ::testing::Values("comic", "glass"));

// Places a picture into the sheet at (x, y).
void put(std::vector<std::uint8_t>& sheet, std::uint32_t sheet_w, const std::vector<std::uint8_t>& cell,
         std::uint32_t cell_w, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t cell_h = static_cast<std::uint32_t>(cell.size() / 4 / cell_w);
  for (std::uint32_t row = 0; row < cell_h; ++row)
    std::copy_n(&cell[std::size_t{row} * cell_w * 4], cell_w * 4, &sheet[((y + row) * std::size_t{sheet_w} + x) * 4]);
}

// One picture to look at: sample lines outlined and shadowed, a strip of
// glitch frames through the reveal, and the six power-card previews.
TEST(OverlaySheet, TextGlitchAndPowerCards) {
  constexpr std::uint32_t kW = 1536, kTextH = 250, kGlitchH = 72, kCardH = 256, kH = kTextH + 2 * kGlitchH + kCardH;
  std::vector<std::uint8_t> sheet(std::size_t{kW} * kH * 4);
  for (std::size_t i = 0; i < sheet.size(); i += 4) sheet[i + 3] = 255;  // opaque black between the parts
  for (auto [theme, x] : {std::pair{"comic", 0u}, std::pair{"glass", 400u}}) {
    Canvas c(380, kTextH, theme_named(theme));
    sample_lines(c);
    put(sheet, kW, c.pixels, c.width, x, 0);
  }
  // Twelve moments of a caption line revealing: 0 to 0.55 s, 50 ms apart.
  for (std::uint32_t i = 0; i < 12; ++i) {
    Canvas c(256, kGlitchH, theme_named("glass"));
    ground(c.surface);
    const caption::Style style{1'000'000, 1'000'000 + i * 50'000, {255, 255, 255},
                               {0xFF, 0x2B, 0xD6}, {0x00, 0xF0, 0xFF}, i >= 6};
    caption::line(c.surface, {8, 12, 240, 48}, "GLITCH REVEAL", style, 4, 1, faces::FACES[i % 2]);
    put(sheet, kW, c.pixels, c.width, (i % 6) * 256, kTextH + (i / 6) * kGlitchH);
  }
  for (std::size_t d = 0; d < power::DESIGNS.size(); ++d) {
    Canvas c(256, kCardH, theme_named("glass"));
    ground(c.surface);
    power::draw(c.pixels, 256, kCardH, {std::string(power::DESIGNS[d].id), 0.5f, 0.5f, 0, 4000, 0.7f,
                                        power::Entry::None},
                2000);
    put(sheet, kW, c.pixels, c.width, static_cast<std::uint32_t>(d) * 256, kTextH + 2 * kGlitchH);
  }
  EXPECT_TRUE(test_support::matches_golden("overlay-sheet", kW, kH, sheet));
}

}  // namespace
}  // namespace stage_overlay::draw
