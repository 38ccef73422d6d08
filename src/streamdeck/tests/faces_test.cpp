// The key faces: exact pixels of the arrows, the spinner, the progress strip,
// the source thumbnail and live marks, the icon fallback and dimming; and a
// sheet of every face at the four key sizes for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "streamdeck/face.hpp"
#include "test_support/png_file.hpp"

namespace streamdeck::face {
namespace {

// Faces are rows from the top with three bytes per pixel. There is no bounds check, so x and y
// must be below n.
Rgb at(const Pixels& face, std::uint32_t n, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &face[(std::size_t{y} * n + x) * 3];
  return {p[0], p[1], p[2]};
}
bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
bool white(const Pixels& face, std::uint32_t n, std::uint32_t x, std::uint32_t y) {
  return same(at(face, n, x, y), kWhite);
}

TEST(Arrow, BackChevronOnSeventyTwoAndItsMirror) {
  const Pixels back = arrow(72, true), forward = arrow(72, false);
  for (std::uint32_t y = 0; y < 72; ++y) {
    std::vector<std::uint32_t> painted;
    for (std::uint32_t x = 0; x < 72; ++x) {
      if (white(back, 72, x, y)) painted.push_back(x);
      // Column x mirrors to 71 - x, so column 0 is compared with column 71.
      EXPECT_EQ(white(back, 72, x, y), white(forward, 72, 71 - x, y)) << x << "," << y;
    }
    // The chevron reaches 18 rows either way from row 36. Outside it the loop must move on, since
    // front() and back() need a painted pixel.
    if (y < 18 || y > 54) {
      EXPECT_TRUE(painted.empty()) << y;
      continue;
    }
    // The stroke starts at column 27 in the middle row and moves right by one per row: row 18
    // gives 27 + 18 = 45. The larger value is put first because the unsigned difference would
    // otherwise wrap. The width of 6 is 72 / 12.
    const std::uint32_t start = 27 + (y > 36 ? y - 36 : 36 - y);
    ASSERT_EQ(painted.size(), 6U) << y;
    EXPECT_EQ(painted.front(), start) << y;
    EXPECT_EQ(painted.back(), start + 5) << y;
  }
  EXPECT_TRUE(same(at(back, 72, 0, 0), kDarker));
}

TEST(Arrow, ThinStrokeOnSmallKeys) {
  const Pixels small = arrow(24, true);  // 24 / 12 = 2 < 3: a stroke of 2
  int painted = 0;
  for (std::uint32_t x = 0; x < 24; ++x) painted += white(small, 24, x, 12);
  EXPECT_EQ(painted, 2);
}

TEST(Label, CentredDimmedAndIconFallback) {
  const Pixels plain = label("Go", 72, false), dim = label("Go", 72, true);
  // The division truncates, so a white 255 becomes 8925 / 100 = 89. The background is dimmed along
  // with the caption.
  for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(dim[i], plain[i] * 35 / 100) << i;
  EXPECT_TRUE(same(at(plain, 72, 0, 0), kDark));
  // "Go": 2 characters at scale 1.5 (72 / 48): 18 px wide, centred from column 27.
  bool any_left = false, any_right = false;
  // The caption covers columns 27 to 44, so columns 26 and 45 must keep the plain background in
  // all rows.
  for (std::uint32_t y = 0; y < 72; ++y) {
    any_left |= !same(at(plain, 72, 26, y), kDark);
    any_right |= !same(at(plain, 72, 45, y), kDark);
  }
  EXPECT_FALSE(any_left);
  EXPECT_FALSE(any_right);

  // One byte short of the 400 that an icon of side 10 needs. The face must then equal the plain
  // label exactly; so must the face for an empty icon of side 0, although its length is
  // consistent.
  const std::vector<std::uint8_t> wrong(10 * 10 * 4 - 1, 255);
  EXPECT_EQ(icon(72, wrong, 10, "Go"), plain);
  EXPECT_EQ(icon(72, {}, 0, "Go"), plain);
}

TEST(Icon, OpaqueIconFillsItsBoxAndClearPixelsLeaveTheBackground) {
  std::vector<std::uint8_t> rgba(4 * 4 * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 255, rgba[i + 3] = 255;  // opaque red
  rgba[3] = 0;  // the top left pixel is clear
  const Pixels face = icon(72, rgba, 4, "Go");
  // Caption at scale 1.5: block 11, free height 72 - 11 - 4 = 57, box min(45, 44) = 44 at (14, 6).
  EXPECT_TRUE(same(at(face, 72, 36, 28), {255, 0, 0}));
  // The box covers columns 14 to 57 and rows 6 to 49, from (72 - 44) / 2 = 14 and (57 - 44) / 2 =
  // 6. An icon pixel spans 44 / 4 = 11 key pixels, so (14, 6) lies in the clear one.
  EXPECT_TRUE(same(at(face, 72, 13, 28), kDark));
  EXPECT_TRUE(same(at(face, 72, 14, 6), kDark)) << "a clear corner adds no colour";
  EXPECT_TRUE(same(at(face, 72, 57, 49), {255, 0, 0}));
  EXPECT_TRUE(same(at(face, 72, 36, 50), kDark));
}

// A picture of 90 by 160 RGBA pixels whose colour names its place: red is twice the column and
// green is the row. The largest values, 178 and 159, fit a byte, so a face pixel shows where it
// was sampled from.
std::vector<std::uint8_t> thumbnail() {
  std::vector<std::uint8_t> t(90 * 160 * 4);
  for (std::uint32_t y = 0; y < 160; ++y)
    for (std::uint32_t x = 0; x < 90; ++x) {
      std::uint8_t* p = &t[(y * 90 + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 2), p[1] = static_cast<std::uint8_t>(y), p[2] = 200, p[3] = 255;
    }
  return t;
}

TEST(Source, ThumbnailSquareCaptionBandAndLiveMarks) {
  const auto thumb = thumbnail();
  const Pixels face = source("Cam", 90, false, thumb);
  // Key 90: pixel (x, y) is thumbnail pixel (x, 35 + y).
  EXPECT_TRUE(same(at(face, 90, 10, 5), {20, 40, 200}));
  const NameFit fit = fit_name("Cam", 90);
  const std::uint32_t band = 90 - fit.block_height() - 4;
  // The last column is clear of the centred caption, so it shows the darkened picture alone. Its
  // red is 178 * 0.4 = 71.2, stored as 71.
  EXPECT_TRUE(same(at(face, 90, 89, band), {71, static_cast<std::uint8_t>(std::lround((35 + band) * 0.4)), 80}));

  // Any other length: no picture and no darkened band.
  const std::vector<std::uint8_t> short_thumb(57599, 255);
  const Pixels dark = source("Cam", 90, false, short_thumb);
  EXPECT_TRUE(same(at(dark, 90, 10, 5), kDarker));
  EXPECT_TRUE(same(at(dark, 90, 89, band), kDarker));

  const Pixels live = source("Cam", 72, true, std::nullopt);
  EXPECT_TRUE(same(at(live, 72, 0, 40), kLiveOrange));
  EXPECT_TRUE(same(at(live, 72, 3, 40), kLiveOrange));  // thickness 72 / 18 = 4
  // The border covers columns 0 to 3, so column 4 is the first with the background again.
  EXPECT_TRUE(same(at(live, 72, 4, 40), kDarker));
  EXPECT_TRUE(same(at(live, 72, 12, 12), kLiveRed));  // the dot of radius 6 at (12, 12)
}

// Where the spinner's dot k sits on a key of 96 with the caption "V".
std::pair<std::uint32_t, std::uint32_t> spinner_dot(int k) {
  // The ring is centred in the height left above the caption. The dots are 45 degrees apart, and
  // since y grows downwards a growing angle turns clockwise. The casts truncate to the pixel that
  // holds the dot's centre.
  const NameFit fit = fit_name("V", 96);
  const double cy = (96 - fit.block_height() - 4) / 2.0, ring = 0.17 * 96;
  const double angle = k * 3.14159265358979 / 4;
  return {static_cast<std::uint32_t>(48 + ring * std::cos(angle)), static_cast<std::uint32_t>(cy + ring * std::sin(angle))};
}

TEST(Compose, SpinnerDotAdvancesClockwiseEachTick) {
  for (int tick = 0; tick < 2; ++tick) {
    // The fields of Video are, in order, the poster, the caption, the tick, whether the spinner
    // and strip are shown, and whether the stop sign replaces the play sign.
    const Pixels face = compose(96, Video{std::nullopt, "V", static_cast<std::uint64_t>(tick), true, false});
    for (int k = 0; k < 8; ++k) {
      const auto [x, y] = spinner_dot(k);
      EXPECT_EQ(white(face, 96, x, y), k == tick) << "tick " << tick << " dot " << k;
    }
  }
}

TEST(Compose, ProgressStripSweepsBackAndForth) {
  constexpr std::uint32_t n = 72;
  const NameFit fit = fit_name("V", n);
  const std::uint32_t row = n - fit.block_height() - 4 - 1;  // the strip's last row
  // The strip is 72 / 3 = 24 pixels wide and moves 4 pixels per tick, so it reaches the right edge
  // at column 48 on tick 12. Ticks 6 and 18 both give column 24, once on the way out and once on
  // the way back.
  for (const auto& [tick, start] : std::vector<std::pair<std::uint64_t, std::uint32_t>>{{0, 0}, {6, 24}, {12, 48}, {18, 24}}) {
    const Pixels face = compose(n, Video{std::nullopt, "V", tick, true, false});
    std::vector<std::uint32_t> orange;
    for (std::uint32_t x = 0; x < n; ++x)
      if (same(at(face, n, x, row), kLiveOrange)) orange.push_back(x);
    // The count is asserted first, because front() on an empty vector is undefined.
    ASSERT_EQ(orange.size(), 24U) << tick;
    EXPECT_EQ(orange.front(), start) << tick;
  }
}

TEST(Compose, PlaySignOrStopSignOverTheDarkenedDot) {
  constexpr std::uint32_t n = 96;
  const Pixels play = compose(n, Video{std::nullopt, "V", 0, false, false});
  const Pixels stop = compose(n, Video{std::nullopt, "V", 0, false, true});
  const NameFit fit = fit_name("V", n);
  const std::uint32_t cy = (n - fit.block_height() - 4) / 2;
  EXPECT_TRUE(white(stop, n, 48 - 9, cy - 9));   // inside the square of edge 21
  // An edge of 21 reaches 10 pixels either side of the centre, so 9 away is inside and 12 away is
  // outside.
  EXPECT_FALSE(white(stop, n, 48 - 12, cy));
  EXPECT_TRUE(white(play, n, 48, cy));            // the triangle's middle
  EXPECT_FALSE(white(play, n, 48 - 12, cy - 8));  // left of its point rows
  // The dot darkens the background: 40 x 0.4 = 16.
  EXPECT_TRUE(same(at(play, n, 48 - 15, cy), {16, 16, 19}));
  // The caption band is darkened to a quarter.
  EXPECT_TRUE(same(at(play, n, 95, 95), {10, 10, 12}));
}

// One PNG with every face kind at 72, 80, 96 and 120 pixels, for a person to check.
TEST(FaceSheet, EveryFaceAtEveryKeySize) {
  const auto thumb = thumbnail();
  std::vector<std::uint8_t> icon_rgba(16 * 16 * 4);
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 16; ++x) {
      std::uint8_t* p = &icon_rgba[(y * 16 + x) * 4];
      // The squared limit of 56 is a radius of about 7.5 around the icon's centre, which leaves
      // the corners clear. In column 0 the smallest value is 56.25 + 0.25 = 56.5, so that column
      // is clear throughout.
      const bool ring = (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 56;
      p[0] = 255, p[1] = 200, p[2] = 40, p[3] = ring ? 255 : 0;
    }
  constexpr std::uint32_t kSizes[] = {72, 80, 96, 120};
  // A cell of 124 leaves 4 white pixels beside the largest face. kKinds must equal the number of
  // entries in faces below, or the copy would run past the sheet's width.
  constexpr std::uint32_t kCell = 124, kKinds = 12;
  const std::uint32_t width = kCell * kKinds, height = kCell * 4;
  std::vector<std::uint8_t> sheet(std::size_t{width} * height * 3, 255);
  for (std::uint32_t row = 0; row < 4; ++row) {
    const std::uint32_t n = kSizes[row];
    // A poster has the size of its key, so it is built anew for each row.
    const Pixels poster_face(std::size_t{n} * n * 3, 90);
    const std::vector<Pixels> faces = {
        label("Big Party Hat", n, false),
        label("Big Party Hat", n, true),
        icon(n, icon_rgba, 16, "Sun"),
        arrow(n, true),
        arrow(n, false),
        source("Desk Cam", n, true, thumb),
        source("Phone", n, false, thumb),
        compose(n, Video{std::nullopt, "Dance clip", 0, false, false}),
        compose(n, Video{std::nullopt, "Dance clip", 0, false, true}),
        compose(n, Video{std::nullopt, "Making it", 0, true, false}),
        compose(n, Video{std::nullopt, "Making it", 5, true, false}),
        compose(n, Video{poster_face, "With poster", 0, false, false}),
    };
    // Columns are face kinds and rows are key sizes. The face at row 1, k = 2 has its top left
    // corner at (248, 124) on the sheet.
    for (std::uint32_t k = 0; k < faces.size(); ++k)
      for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x)
          for (int c = 0; c < 3; ++c)
            sheet[((std::size_t{row} * kCell + y) * width + k * kCell + x) * 3 + c] = faces[k][(y * n + x) * 3 + c];
  }
  // The output directory comes from the environment, and without it the test fails instead of
  // skipping.
  const char* out = std::getenv("ZZ_TEST_OUTPUT");
  ASSERT_NE(out, nullptr);
  std::filesystem::create_directories(out);
  const auto png = test_support::encode_png(test_support::PngPicture(width, height, 2, 8, sheet));
  std::ofstream(std::filesystem::path(out) / "deck-faces.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // This catches an empty or nearly empty picture; how the faces look is left to the person who
  // opens the sheet.
  EXPECT_GT(png.size(), 1000U);
}

}  // namespace
}  // namespace streamdeck::face
