/*
 * Tests the PNG decoder directly on small files built in memory, comparing both the reported
 * layout and the pixel bytes. The decode helper supplies memory of exactly the size the layout
 * asks for; the later tests call the decoder themselves, to refuse, to give too little memory or
 * to count the calls. Together they pin down the order of limits, side check, memory request and
 * pixels.
 */
#include "picture_decode/png.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "test_support/png_file.hpp"

namespace {

using picture_decode::png::BitDepth;
using picture_decode::png::ColourType;
using test_support::PngPicture;

struct Decoded {
  picture_decode::png::Layout layout;
  std::vector<std::uint8_t> pixels;
};

// Options other than the steps keep their defaults.
std::expected<Decoded, std::string> decode(const PngPicture& picture,
                                           picture_decode::png::Steps steps = picture_decode::png::Steps::Expand) {
  Decoded out;
  auto layout = picture_decode::png::decode(test_support::encode_png(picture), {steps},
                                   [&](const picture_decode::png::Layout& layout) {
                                     // The decoder writes through this span after the callback has
                                     // returned, so out must outlive the whole call and its pixels
                                     // must not be resized again.
                                     out.pixels.resize(layout.row_bytes * layout.height);
                                     return std::expected<std::span<std::uint8_t>, std::string>(out.pixels);
                                   });
  if (!layout) return std::unexpected(layout.error());
  out.layout = *layout;
  return out;
}

// file_colour is the type stored in the file and colour the type after expansion; they differ when
// a palette or its transparency is expanded.
struct Case {
  const char* what;
  PngPicture picture;
  ColourType file_colour;
  ColourType colour;
  std::vector<std::uint8_t> pixels;
};

TEST(PngDecode, EveryLayoutIsExpandedToEightBitChannels) {
  // Packed samples are read from the high bits down. In the palette case 0b0001'0000 holds the
  // 2-bit indexes 0 and 1, which pick the two colours with alpha 0 and 128. In the grey case the
  // bits 1, 0, 1 scale to 255, 0, 255. The 16-bit case keeps the first byte of each pair, so 0x12,
  // 0x34 becomes 0x12.
  const Case cases[] = {
      {"16-bit RGBA keeps the high bytes",
       {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0}},
       ColourType::Rgba, ColourType::Rgba, {0x12, 0x56, 0x9a, 0xde}},
      {"indexed with transparency gets alpha",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b0001'0000}, {{10, 20, 30}, {40, 50, 60}}, {0, 128}},
       ColourType::Indexed, ColourType::Rgba, {10, 20, 30, 0, 40, 50, 60, 128}},
      {"RGB without transparency stays RGB",
       {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}},
       ColourType::Rgb, ColourType::Rgb, {1, 2, 3, 4, 5, 6}},
      {"1-bit grey becomes 8-bit grey",
       {3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b1010'0000}},
       ColourType::Grayscale, ColourType::Grayscale, {255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = decode(c.picture);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->layout.width, c.picture.width);
    EXPECT_EQ(decoded->layout.file_colour, c.file_colour);
    EXPECT_EQ(decoded->layout.colour, c.colour);
    // Eight in all four cases, though the files store 16, 2, 8 and 1 bits.
    EXPECT_EQ(decoded->layout.depth, BitDepth::Eight);
    EXPECT_EQ(decoded->pixels, c.pixels);
  }
}

// Red and blue change places, and the alpha of 40 is replaced by 255 without darkening the
// colours.
TEST(PngDecode, BgrxStepsGiveOpaqueBgra) {
  const auto decoded =
      decode({1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 40}}, picture_decode::png::Steps::ExpandBgrx);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->pixels, (std::vector<std::uint8_t>{30, 20, 10, 255}));
}

TEST(PngDecode, RgbaStepsReportEveryLayoutAsRgba) {
  // Grey 7 is repeated in three channels, and its alpha of 9 is kept when the file has one. Files
  // without transparency get 255, while the palette entry takes its 60 from the transparency list.
  const std::pair<PngPicture, std::vector<std::uint8_t>> cases[] = {
      {{1, 1, PNG_COLOR_TYPE_GRAY, 8, {7}}, {7, 7, 7, 255}},
      {{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {7, 9}}, {7, 7, 7, 9}},
      {{1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}}, {1, 2, 3, 255}},
      {{1, 1, PNG_COLOR_TYPE_PALETTE, 8, {0}, {{4, 5, 6}}, {60}}, {4, 5, 6, 60}},
  };
  for (const auto& [picture, pixels] : cases) {
    const auto decoded = decode(picture, picture_decode::png::Steps::ExpandRgba);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->layout.colour, ColourType::Rgba);
    // One pixel wide, so a row is exactly four bytes in each case.
    EXPECT_EQ(decoded->layout.row_bytes, 4u);
    EXPECT_EQ(decoded->pixels, pixels);
  }
}

TEST(PngDecode, TheCallerSeesTheSizeBeforeAnyPixelIsWritten) {
  // Two rows of 16 bytes, so 32 bytes in all.
  const auto png = test_support::encode_png({4, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<std::uint8_t>(32, 7)});
  int calls = 0;
  auto refused = picture_decode::png::decode(png, {}, [&](const picture_decode::png::Layout& layout)
                                                 -> std::expected<std::span<std::uint8_t>, std::string> {
    ++calls;
    EXPECT_EQ(layout.width, 4u);
    EXPECT_EQ(layout.height, 2u);
    return std::unexpected(std::string("too big"));
  });
  // Memory is asked for once, and the callback's text comes back unchanged.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(refused.error(), "too big");

  // Half a row: 8 / 16 gives 0 whole rows where 2 are needed, so the decoder stops before it
  // writes a pixel.
  std::vector<std::uint8_t> small(8);
  auto short_memory = picture_decode::png::decode(png, {}, [&](const picture_decode::png::Layout&) {
    return std::expected<std::span<std::uint8_t>, std::string>(small);
  });
  EXPECT_EQ(short_memory.error(), "no memory for the picture");
}

// A header claiming the widest side is refused on its sides, before libpng
// would take gigabytes for a row and before the memory is asked for.
TEST(PngDecode, TheSidesCheckSeesTheHeaderFirst) {
  picture_decode::png::Options options;
  // Raised to the widest side PNG allows, so that libpng's own limit does not refuse the header
  // before check_sides is called.
  options.max_side = 0x7fff'ffff;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> checked;
  options.check_sides = [&](std::uint32_t width, std::uint32_t height) -> std::optional<std::string> {
    checked.emplace_back(width, height);
    return "too wide";
  };
  int memory_calls = 0;
  auto refused = picture_decode::png::decode(test_support::png_claiming(0x7fff'ffff, 1), options,
                                             [&](const picture_decode::png::Layout&) {
                                               ++memory_calls;
                                               // Has a text of its own, so a request for memory
                                               // would show in the error as well as in the count.
                                               return std::expected<std::span<std::uint8_t>, std::string>(
                                                   std::unexpected(std::string("asked for memory")));
                                             });
  EXPECT_EQ(refused.error(), "too wide");
  // A single entry shows that the check ran once, with the sides as the header gives them.
  EXPECT_EQ(checked, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x7fff'ffff, 1}}));
  EXPECT_EQ(memory_calls, 0);
}

TEST(PngDecode, SidesOverTheLimitAndBrokenBytesFailWithLibpngsText) {
  const auto png = test_support::encode_png({9, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<std::uint8_t>(36, 7)});
  // Fails the test if it is called: both inputs below must be turned down before the layout is
  // known.
  auto never = [](const picture_decode::png::Layout&) -> std::expected<std::span<std::uint8_t>, std::string> {
    ADD_FAILURE() << "memory asked for";
    return std::unexpected(std::string("no"));
  };
  // The picture is 9 wide and max_side is 8, so reading the header already fails.
  EXPECT_FALSE(picture_decode::png::decode(png, {picture_decode::png::Steps::Expand, 8}, never).error().empty());
  // Shorter than the 8-byte PNG signature, so the input runs out on the first read.
  const std::vector<std::uint8_t> junk = {1, 2, 3, 4};
  EXPECT_FALSE(picture_decode::png::decode(junk, {}, never).error().empty());
}

}  // namespace
