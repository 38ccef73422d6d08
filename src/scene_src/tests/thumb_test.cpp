/*
 * Builds small BGRA pictures, turns each into a PNG data URL with `data_url`, and decodes that URL
 * again to check its size, colour type and pixels. `picture` supplies the source, `view_of` gives
 * the view handed to `data_url`, and `decode_url` reverses the encoding. The expected values are
 * therefore in RGB order while the sources are written blue first.
 */
#include "scene_src/thumb.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/base64.hpp"
#include "picture_decode/png.hpp"

namespace scene_src::thumb {
namespace {

struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Starts as Rgba so that a failed decode also fails the test that expects Rgb.
  picture_decode::png::ColourType colour = picture_decode::png::ColourType::Rgba;
  std::vector<std::uint8_t> rgb;
};

// The data URL's PNG, decoded as it was written.
Decoded decode_url(const std::string& url) {
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  EXPECT_TRUE(url.starts_with(kPrefix));
  const auto png = base::base64_decode(std::string_view(url).substr(kPrefix.size()));
  EXPECT_TRUE(png) << "standard padded base64";
  Decoded out;
  // EXPECT does not stop the function, so this return keeps `*png` from being read when there is
  // no value; the caller gets a 0 x 0 result.
  if (!png) return out;
  // The callback sizes `out.rgb` once the layout is known and hands it over as the destination for
  // the rows.
  const auto layout = picture_decode::png::decode(*png, {}, [&](const picture_decode::png::Layout& l) {
    out.rgb.resize(l.row_bytes * l.height);
    return std::expected<std::span<std::uint8_t>, std::string>(out.rgb);
  });
  EXPECT_TRUE(layout) << layout.error();
  if (!layout) return out;
  out.width = layout->width;
  out.height = layout->height;
  out.colour = layout->file_colour;
  return out;
}

Pic picture(std::uint32_t width, std::uint32_t height) {
  Pic pic;
  pic.resize(width, height);
  pic.seq = 1;
  return pic;
}

TEST(DataUrl, TheLongerSideIsAtMost320) {
  struct Case {
    std::uint32_t width, height, want_width, want_height;
  };
  // 1920 x 1080 shrinks by 6 to 320 x 180. 5000 x 1 would scale to a height of 0.064, but a side
  // never falls below 1; smaller pictures are not enlarged.
  const Case cases[] = {
      {1920, 1080, 320, 180}, {1080, 1920, 180, 320}, {200, 100, 200, 100}, {320, 320, 320, 320},
      {5000, 1, 320, 1},      {0, 5, 1, 5},           {0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const Pic pic = picture(c.width, c.height);
    const auto url = data_url(view_of(pic));
    ASSERT_TRUE(url) << url.error();
    const Decoded png = decode_url(*url);
    EXPECT_EQ(png.width, c.want_width);
    EXPECT_EQ(png.height, c.want_height);
    EXPECT_EQ(png.colour, picture_decode::png::ColourType::Rgb) << "no alpha";
  }
}

// Columns alternate between two colours: each thumbnail pixel covers two
// columns and two rows, and averages them, rounding down.
TEST(DataUrl, BoxAverageOfTwoColours) {
  Pic pic = picture(640, 4);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 640; ++x) {
      const std::array<std::uint8_t, 4> bgra =
          x % 2 ? std::array<std::uint8_t, 4>{101, 50, 0, 255} : std::array<std::uint8_t, 4>{0, 0, 200, 255};
      // Rows are found by `stride`, not by width times 4.
      std::copy(bgra.begin(), bgra.end(), pic.pixels.begin() + y * pic.stride + x * 4);
    }
  const Decoded png = decode_url(*data_url(view_of(pic)));
  ASSERT_EQ(png.width, 320u);
  ASSERT_EQ(png.height, 2u);
  for (std::size_t i = 0; i < png.rgb.size(); i += 3) {
    ASSERT_EQ(png.rgb[i], 100) << i;     // red: (200 + 0) / 2
    ASSERT_EQ(png.rgb[i + 1], 25) << i;  // green: (0 + 50) / 2
    ASSERT_EQ(png.rgb[i + 2], 50) << i;  // blue: (0 + 101) / 2, rounded down
  }
}

// Pixels whose bytes the view does not hold are left out; a box with none is black.
TEST(DataUrl, PixelsOutsideTheBytesAreMissing) {
  Pic pic = picture(2, 2);
  // Bytes run 10, 11, 12 and so on, so the first pixel is B 10, G 11, R 12 and comes out as 12,
  // 11, 10.
  for (std::size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i] = static_cast<std::uint8_t>(10 + i);
  PicView view = view_of(pic);
  // Only the bytes shrink; the view still says 2 x 2, so the last pixel starts at byte 12, just
  // past the end.
  view.pixels = view.pixels.first(8 + 4);  // the first row and one pixel of the second
  const Decoded png = decode_url(*data_url(view));
  EXPECT_EQ(png.rgb, (std::vector<std::uint8_t>{12, 11, 10, 16, 15, 14, 20, 19, 18, 0, 0, 0}));
}

}  // namespace
}  // namespace scene_src::thumb
