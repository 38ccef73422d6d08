/*
 * Makes PNG files in memory for tests. encode_png has libpng write through a callback into a
 * vector, and png_claiming patches the header of a one-pixel picture to declare another size.
 */
#include "test_support/png_file.hpp"

#include <gtest/gtest.h>

#include <csetjmp>

namespace test_support {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A vector needs no flushing, but passing null would select libpng's default, which treats the io
// pointer as a FILE.
void flush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> encode_png(const PngPicture& picture) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(picture.height);
  // libpng reports errors by jumping back here, which ends the test picture as a test failure and
  // an empty result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the test picture";
    return {};
  }
  png_set_write_fn(png, &out, append, flush);
  png_set_IHDR(png, info, picture.width, picture.height, picture.bit_depth, picture.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const auto& c : picture.palette) palette.push_back({c[0], c[1], c[2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!picture.transparency.empty())
    png_set_tRNS(png, info, picture.transparency.data(), static_cast<int>(picture.transparency.size()), nullptr);
  png_write_info(png, info);
  // Rows must be packed without gaps, since their length is derived: 12 bytes over 2 rows give 6
  // each. A height of zero skips the division.
  const std::size_t row_bytes = picture.height ? picture.rows.size() / picture.height : 0;
  for (std::uint32_t y = 0; y < picture.height; ++y)
    rows[y] = const_cast<png_bytep>(picture.rows.data() + y * row_bytes);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace test_support

namespace test_support {
namespace {

// PNG's chunk checksum (the CRC-32 of zlib), bit by bit: the tests' pictures are tiny.
std::uint32_t chunk_crc(const std::uint8_t* bytes, std::size_t length) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when that bit was set.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

void put_be32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = encode_png({1, 1, PNG_COLOR_TYPE_GRAY, 8, {0x80}});
  // Signature (8), IHDR length (4), "IHDR" (4), width, height, five more bytes, CRC.
  constexpr std::size_t kType = 12, kWidth = 16, kHeight = 20, kCrc = 29;
  put_be32(&png[kWidth], width);
  put_be32(&png[kHeight], height);
  // Computed last because it covers the new width and height: 17 bytes, the 4 of the type and the
  // 13 of the data. With it right, a reader gets past the checksum to the claimed size.
  put_be32(&png[kCrc], chunk_crc(&png[kType], kCrc - kType));
  return png;
}

}  // namespace test_support
