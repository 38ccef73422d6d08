#pragma once
// PNG files of any colour type and bit depth for tests of the PNG readers,
// written with libpng's own writer.
#include <png.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace test_support {

struct PngPicture {
  PngPicture(std::uint32_t width, std::uint32_t height, int colour_type, int bit_depth, std::vector<std::uint8_t> rows,
             std::vector<std::array<std::uint8_t, 3>> palette = {}, std::vector<std::uint8_t> transparency = {})
      : width(width), height(height), colour_type(colour_type), bit_depth(bit_depth), rows(std::move(rows)),
        palette(std::move(palette)), transparency(std::move(transparency)) {}

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  int bit_depth = 8;
  // Rows back to back as the file stores them: samples packed below 8 bits,
  // 16-bit samples high byte first.
  std::vector<std::uint8_t> rows;
  std::vector<std::array<std::uint8_t, 3>> palette;  // PNG_COLOR_TYPE_PALETTE only
  std::vector<std::uint8_t> transparency;           // a tRNS chunk: palette alphas
};

std::vector<std::uint8_t> encode_png(const PngPicture& picture);

// A one-pixel grey PNG whose header (checksum included) claims width x
// height: what a picture bomb looks like to a reader that trusts headers.
std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height);

}  // namespace test_support
