// The lyric band's picture on the processor: the size rules, measuring and
// rasterising with a fixture face whose glyphs are squares (so pixels can be
// worked out by hand), the sweep curve, the glow, and the raster key, then
// the real lines in the compiled-in Inter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/detail/lyrics/font.hpp"
#include "render/detail/lyrics/raster.hpp"

namespace {

namespace ly = render::lyrics;
using ly::kImageHeight;
using ly::kImageWidth;

// "Fixture Sans" from the text meshes' fixtures: 1000 units per em, ascender
// 800, descender -200, A a 600 x 600 square and V a square with a hole, both
// advancing 700, the space 250, with the kern pairs A V -80 and V A -40.
std::vector<unsigned char> fixture_bytes() {
  std::ifstream in("../render-text/tests/data/fonts/fixture-regular.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ly::LyricFont open_font(std::span<const unsigned char> bytes) {
  auto font = ly::LyricFont::open(bytes);
  if (!font) throw std::runtime_error("the fixture face cannot be read");
  return std::move(*font);
}

class LyricFontTest : public ::testing::Test {
 protected:
  LyricFontTest() : bytes_(fixture_bytes()), font_(open_font(bytes_)) {}

  std::vector<std::uint8_t> image_ = std::vector<std::uint8_t>(std::size_t{kImageWidth} * kImageHeight * 4, 0);
  ly::Picture picture() { return {image_, kImageWidth, kImageHeight}; }
  std::uint8_t at(std::uint32_t x, std::uint32_t y, std::uint32_t channel = 0) const {
    return image_[(std::size_t{y} * kImageWidth + x) * 4 + channel];
  }
  // The rows and columns where `channel` is above 0: [first, last], or none.
  struct Box {
    std::uint32_t left = kImageWidth, top = kImageHeight, right = 0, bottom = 0;
  };
  std::optional<Box> box(std::uint32_t channel) const {
    Box b;
    bool any = false;
    for (std::uint32_t y = 0; y < kImageHeight; ++y) {
      for (std::uint32_t x = 0; x < kImageWidth; ++x) {
        if (at(x, y, channel) == 0) continue;
        any = true;
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
      }
    }
    return any ? std::optional(b) : std::nullopt;
  }

  std::vector<unsigned char> bytes_;
  ly::LyricFont font_;
};

TEST(LyricSizes, SungAndNextLineSizes) {
  struct Case {
    float width;
    float sung;
    float next;
  };
  const Case cases[] = {
      {1500.0f, 66.0f, 21.818026f},  // floor(100106.24 / 1500); 32727.04 / 1500
      {962.56f, 104.0f, 34.0f},      // the widest line that keeps its size
      {962.6f, 103.0f, 33.998589f},
      {500.0f, 104.0f, 34.0f},
      {0.0f, 104.0f, 34.0f},
      {2000.0f, 50.0f, 16.36352f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ly::sung_size(c.width), c.sung) << c.width;
    EXPECT_NEAR(ly::next_size(c.width), c.next, 1e-4) << c.width;
  }
}

TEST(LyricSizes, NoFont) { EXPECT_FALSE(ly::LyricFont::open(std::vector<unsigned char>(64, 7)).has_value()); }

TEST_F(LyricFontTest, WidthsAreAdvancesPlusKernPairs) {
  struct Case {
    const char* text;
    float size;
    float width;
  };
  const Case cases[] = {
      {"A", 100.0f, 70.0f},
      {"AV", 100.0f, 132.0f},   // 1400 - 80 units
      {"VA", 100.0f, 136.0f},   // the pair of the second subtable
      {"A V", 100.0f, 165.0f},  // no pair across the space
      {"AZ", 100.0f, 140.0f},   // an unmapped character advances as the missing glyph
      {"", 100.0f, 0.0f},
      {"AV", 50.0f, 66.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(font_.measure(c.text, c.size), c.width) << c.text;
}

TEST_F(LyricFontTest, LineIsCentredOnItsRow) {
  // 70 px wide, so the pen starts at (1024 - 70) / 2 = 477; the baseline is
  // 128 + (800 - 200) x 0.1 / 2 = 158, and the 60 px square sits on it.
  font_.draw(picture(), "A", {0, 100.0f, 128.0f, 962.56f});
  const auto red = box(0);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->left, 477u);
  EXPECT_EQ(red->right, 536u);
  EXPECT_EQ(red->top, 98u);
  EXPECT_EQ(red->bottom, 157u);
  for (std::uint32_t y = 98; y <= 157; ++y) {
    for (std::uint32_t x = 477; x <= 536; ++x) ASSERT_EQ(at(x, y), 255) << x << "," << y;
  }
  EXPECT_FALSE(box(1));
  EXPECT_FALSE(box(2));
  EXPECT_FALSE(box(3));
}

TEST_F(LyricFontTest, SubPixelPenAndSaturatingCoverage) {
  // At 101 px the line is 70.7 px wide: the square spans x 476.65 .. 537.25
  // and y 97.7 .. 158.3, so the edge pixels are partly covered.
  const ly::LinePlace place{1, 101.0f, 128.0f, 962.56f};
  font_.draw(picture(), "A", place);
  EXPECT_NEAR(at(476, 120, 1), 0.35 * 255, 2);
  EXPECT_NEAR(at(537, 120, 1), 0.25 * 255, 2);
  EXPECT_NEAR(at(500, 97, 1), 0.3 * 255, 2);
  EXPECT_EQ(at(500, 120, 1), 255);
  const std::uint8_t edge = at(476, 120, 1);
  font_.draw(picture(), "A", place);
  EXPECT_EQ(at(476, 120, 1), 2 * edge);
  EXPECT_EQ(at(500, 120, 1), 255);  // saturated, not wrapped
  EXPECT_EQ(at(500, 120, 0), 0);
}

TEST_F(LyricFontTest, WideLineIsScaledDownAndKeepsItsBaseline) {
  // 280 px at size 100 fitted into 140: squares of 30 px, 35 px apart, from
  // x 442, on the unscaled baseline 158.
  font_.draw(picture(), "AAAA", {0, 100.0f, 128.0f, 140.0f});
  const auto red = box(0);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->left, 442u);
  EXPECT_EQ(red->right, 442u + 3 * 35 + 29);
  EXPECT_EQ(red->top, 128u);
  EXPECT_EQ(red->bottom, 157u);
  EXPECT_EQ(at(471, 140), 255);
  EXPECT_EQ(at(473, 140), 0);
  EXPECT_EQ(at(477, 140), 255);
}

TEST_F(LyricFontTest, GlyphsWithoutOutlineAdvanceAndPixelsOutsideAreDropped) {
  font_.draw(picture(), "A A", {0, 100.0f, 128.0f, 962.56f});
  // 165 px from x 429.5: squares at 429.5 .. 489.5 and 524.5 .. 584.5.
  EXPECT_EQ(at(450, 130), 255);
  EXPECT_EQ(at(505, 130), 0);
  EXPECT_EQ(at(550, 130), 255);

  // 20 squares, 1400 px, are drawn unfitted across the whole picture and
  // above its top edge.
  std::fill(image_.begin(), image_.end(), std::uint8_t{0});
  font_.draw(picture(), std::string(20, 'A'), {2, 100.0f, 0.0f, 5000.0f});
  const auto blue = box(2);
  ASSERT_TRUE(blue);
  EXPECT_EQ(blue->left, 0u);
  EXPECT_EQ(blue->right, kImageWidth - 1);
  EXPECT_EQ(blue->top, 0u);
  EXPECT_EQ(blue->bottom, 29u);
}

TEST_F(LyricFontTest, SweepCurvePacesEachCharacterByItsWidth) {
  // AVAV: 70, 132, 198 and 260 px.
  const ly::Sweep sweep = ly::sweep_of(font_, "AVAV", 100.0f);
  ASSERT_EQ(sweep.curve.size(), 5u);
  const std::vector<float> want{0.0f, 70.0f / 260.0f, 132.0f / 260.0f, 198.0f / 260.0f, 1.0f};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(sweep.curve[i], want[i]) << i;
  EXPECT_FLOAT_EQ(sweep.x0, (1024.0f - 260.0f) / 2.0f / 1024.0f);
  EXPECT_FLOAT_EQ(sweep.x1, (1024.0f + 260.0f) / 2.0f / 1024.0f);

  const auto u_at = [&](float share) { return sweep.x0 + (sweep.x1 - sweep.x0) * share; };
  struct Case {
    float progress;
    float share;
  };
  const Case cases[] = {
      {0.5f, 132.0f / 260.0f},  // exactly the boundary after the second character
      {0.25f, 70.0f / 260.0f},
      {0.375f, 101.0f / 260.0f},
      {0.0f, 0.0f},
      {1.0f, 1.0f},
      {-2.0f, 0.0f},
      {7.0f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ly::sweep_position(sweep, c.progress), u_at(c.share)) << c.progress;
}

TEST_F(LyricFontTest, SweepKeepsCombiningMarksWithTheirLetterAndHandlesEmptyAndWideLines) {
  const ly::Sweep marked = ly::sweep_of(font_, "A\u0301A", 100.0f);
  ASSERT_EQ(marked.curve.size(), 3u);
  EXPECT_FLOAT_EQ(marked.curve[1], font_.measure("A\u0301", 100.0f) / font_.measure("A\u0301A", 100.0f));

  const ly::Sweep empty = ly::sweep_of(font_, "", 100.0f);
  EXPECT_EQ(empty.curve, std::vector<float>{1.0f});
  EXPECT_FLOAT_EQ(empty.x0, 0.5f);
  EXPECT_FLOAT_EQ(empty.x1, 0.5f);
  EXPECT_FLOAT_EQ(ly::sweep_position(empty, 0.3f), 0.5f);

  // A line wider than 962.56 px spans 94 % of the image.
  const ly::Sweep wide = ly::sweep_of(font_, std::string(20, 'A'), 100.0f);
  EXPECT_FLOAT_EQ(wide.x0, 0.03f);
  EXPECT_FLOAT_EQ(wide.x1, 0.97f);

  // A curve of one entry follows the progress itself.
  EXPECT_FLOAT_EQ(ly::sweep_position({{1.0f}, 0.2f, 0.6f}, 0.5f), 0.4f);
}

// The blue channel from red and green: values worked out from the grids by hand.
TEST(LyricGlow, BlueFromTheTwoGrids) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> paint;
    std::uint32_t x, y;
    std::uint8_t blue;
  };
  const auto fill = [](std::uint8_t r, std::uint8_t g) {
    return [r, g](std::vector<std::uint8_t>& image) {
      for (std::size_t i = 0; i < image.size(); i += 4) {
        image[i] = r;
        image[i + 1] = g;
      }
    };
  };
  // One red 16 x 16 block in the top-left corner: A(0, 0) = 1, B(0, 0) = 0.25.
  const auto corner = [](std::vector<std::uint8_t>& image) {
    for (std::uint32_t y = 0; y < 16; ++y) {
      for (std::uint32_t x = 0; x < 16; ++x) image[(y * kImageWidth + x) * 4] = 255;
    }
  };
  const Case cases[] = {
      {"black", fill(0, 0), 500, 100, 0},
      {"red", fill(255, 0), 500, 100, 255},      // 0.45 + 0.9, capped at 1
      {"green", fill(0, 255), 500, 100, 129},    // 1.35 x 96 / 255
      {"mixed", fill(64, 128), 700, 30, 151},    // 1.35 x (64 + 48.19) / 255
      {"corner", corner, 0, 0, 172},             // 0.45 x 1 + 0.9 x 0.25
      {"corner, half a cell on", corner, 8, 0, 168},  // a = 1 - 1/32
      {"corner, far away", corner, 100, 100, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> image(std::size_t{kImageWidth} * kImageHeight * 4, 0);
    c.paint(image);
    ly::GlowGrids grids;
    ly::write_glow(image, grids);
    EXPECT_EQ(image[(c.y * kImageWidth + c.x) * 4 + 2], c.blue) << c.name;
    EXPECT_EQ(image[(c.y * kImageWidth + c.x) * 4 + 3], 0) << c.name;
  }
}

// The grids and the blue channel of a synthetic image against the glow's
// formulas worked out here in double precision, over every cell and pixel.
TEST(LyricGlow, GridsAndBlueFollowTheFormulasEverywhere) {
  std::vector<std::uint8_t> image(std::size_t{kImageWidth} * kImageHeight * 4, 0);
  for (std::uint32_t y = 0; y < kImageHeight; ++y) {
    for (std::uint32_t x = 0; x < kImageWidth; ++x) {
      std::uint8_t* pixel = &image[(std::size_t{y} * kImageWidth + x) * 4];
      // Bars of full red on a faint ramp, and green patches that overlap them.
      pixel[0] = (x / 7 + y / 11) % 5 == 0 ? 255 : static_cast<std::uint8_t>((x * 3 + y) % 40);
      pixel[1] = (x / 40 + y / 24) % 3 == 1 ? 255 : static_cast<std::uint8_t>(y % 64);
      // A block that glows beyond full strength, capped in grid A.
      if (x < 64 && y < 32) pixel[0] = pixel[1] = 255;
    }
  }
  ly::GlowGrids grids;
  ly::write_glow(image, grids);

  std::vector<double> a(64 * 16), b(32 * 8);
  for (std::uint32_t cell = 0; cell < a.size(); ++cell) {
    double sum = 0.0;
    for (std::uint32_t y = cell / 64 * 16; y < cell / 64 * 16 + 16; ++y)
      for (std::uint32_t x = cell % 64 * 16; x < cell % 64 * 16 + 16; ++x)
        sum += (image[(y * kImageWidth + x) * 4] + 0.3764706 * image[(y * kImageWidth + x) * 4 + 1]) / 255.0;
    a[cell] = std::min(1.0, sum / 256.0);
    ASSERT_NEAR(grids.a[cell], a[cell], 1e-5) << "cell " << cell << " of A";
  }
  for (std::uint32_t cell = 0; cell < b.size(); ++cell) {
    const std::uint32_t x = cell % 32 * 2, y = cell / 32 * 2;
    b[cell] = (a[y * 64 + x] + a[y * 64 + x + 1] + a[(y + 1) * 64 + x] + a[(y + 1) * 64 + x + 1]) / 4.0;
    ASSERT_NEAR(grids.b[cell], b[cell], 1e-5) << "cell " << cell << " of B";
  }
  // Bilinear reads with the coordinates clamped to the grid's cells.
  const auto sample = [](const std::vector<double>& grid, int w, int h, double x, double y) {
    x = std::clamp(x, 0.0, w - 1.0);
    y = std::clamp(y, 0.0, h - 1.0);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double fx = x - x0, fy = y - y0;
    return (1 - fy) * ((1 - fx) * grid[y0 * w + x0] + fx * grid[y0 * w + x1]) +
           fy * ((1 - fx) * grid[y1 * w + x0] + fx * grid[y1 * w + x1]);
  };
  std::size_t exact = 0;
  for (std::uint32_t y = 0; y < kImageHeight; ++y) {
    for (std::uint32_t x = 0; x < kImageWidth; ++x) {
      const double glow_a = sample(a, 64, 16, (x + 0.5) / 16 - 0.5, (y + 0.5) / 16 - 0.5);
      const double glow_b = sample(b, 32, 8, (x + 0.5) / 32 - 0.5, (y + 0.5) / 32 - 0.5);
      const int blue = static_cast<int>(std::floor(std::clamp(255.0 * std::min(1.0, 0.45 * glow_a + 0.9 * glow_b), 0.0, 255.0)));
      const int got = image[(std::size_t{y} * kImageWidth + x) * 4 + 2];
      // Single precision may land on the other side of a whole level.
      ASSERT_LE(std::abs(got - blue), 1) << x << "," << y;
      exact += got == blue;
    }
  }
  EXPECT_GT(exact, std::size_t{kImageWidth} * kImageHeight * 99 / 100);
}

class LyricRasterTest : public LyricFontTest {
 protected:
  ly::LyricRaster raster_{ly::LyricFont::inter_bold()};

  // The box of `channel` in the raster's image, within rows [from, to).
  std::optional<Box> raster_box(std::uint32_t channel, std::uint32_t from = 0, std::uint32_t to = kImageHeight) {
    image_.assign(raster_.image().begin(), raster_.image().end());
    for (std::uint32_t y = 0; y < kImageHeight; ++y) {
      if (y >= from && y < to) continue;
      std::fill_n(image_.begin() + std::ptrdiff_t{y} * kImageWidth * 4, kImageWidth * 4, std::uint8_t{0});
    }
    return box(channel);
  }
};

TEST_F(LyricRasterTest, DrawsAgainOnlyWhenKeyOrTextChanges) {
  EXPECT_TRUE(raster_.show(1, "hello world", "next line"));
  EXPECT_FALSE(raster_.show(1, "hello world", "next line"));
  EXPECT_TRUE(raster_.show(2, "hello world", "next line"));   // the same text under another key
  EXPECT_TRUE(raster_.show(2, "hello  world", "next line"));  // shown alike, but not the same bytes
  EXPECT_TRUE(raster_.show(2, "hello  world", "other"));
  EXPECT_FALSE(raster_.show(2, "hello  world", "other"));
  raster_.forget();  // as after an upload that failed
  EXPECT_TRUE(raster_.show(2, "hello  world", "other"));
}

TEST_F(LyricRasterTest, SungLineInRedNextLineInGreenGlowInBlue) {
  raster_.show(1, "hello world", "and the next one");
  const auto red = raster_box(0);
  const auto green = raster_box(1);
  ASSERT_TRUE(red && green);
  // Capitals of 104 px sit round row 107.52, centred across the image.
  EXPECT_LT(red->top, 107u);
  EXPECT_GT(red->bottom, 107u);
  EXPECT_NEAR((red->left + red->right) / 2.0, 512.0, 6.0);
  EXPECT_GT(red->bottom - red->top, 60u);
  // The next line's capitals of 34 px round row 220.16, below the sung line.
  EXPECT_LT(green->top, 220u);
  EXPECT_GT(green->bottom, 220u);
  EXPECT_GT(green->top, red->bottom);
  EXPECT_LT(green->bottom - green->top, 30u);
  EXPECT_TRUE(raster_box(2, 208, 236));  // the glow round the next line
  const ly::Sweep& sweep = raster_.sweep();
  EXPECT_EQ(sweep.curve.size(), 12u);  // HELLO WORLD: eleven characters and the final 1
  EXPECT_NEAR(sweep.x0 * kImageWidth, red->left, 12.0);
  EXPECT_NEAR(sweep.x1 * kImageWidth, red->right, 12.0);
  EXPECT_FALSE(raster_box(3));
}

TEST_F(LyricRasterTest, EmptyNextLineLeavesGreenAndItsGlowEmpty) {
  raster_.show(1, "hello world", " \t ");
  EXPECT_TRUE(raster_box(0));
  EXPECT_FALSE(raster_box(1));
  EXPECT_FALSE(raster_box(2, 192, kImageHeight));
}

TEST_F(LyricRasterTest, LongSungLineIsSetSmallerToFit) {
  raster_.show(1, "a very long line of the song that would never fit the band at full size", "");
  const auto red = raster_box(0);
  ASSERT_TRUE(red);
  EXPECT_GE(red->left, 30u);   // (1024 - 962.56) / 2
  EXPECT_LE(red->right, 994u);
  EXPECT_GT(red->right - red->left, 900u);
  EXPECT_LT(red->bottom - red->top, 60u);
}

TEST_F(LyricRasterTest, EmptySungLine) {
  raster_.show(1, "", "next");
  EXPECT_FALSE(raster_box(0));
  EXPECT_TRUE(raster_box(1));
  EXPECT_EQ(raster_.sweep().curve, std::vector<float>{1.0f});
  EXPECT_FLOAT_EQ(raster_.sweep().x0, 0.5f);
  EXPECT_FLOAT_EQ(raster_.sweep().x1, 0.5f);
}

}  // namespace
