/*
 * Converts between PNG data in memory and plain RGBA bytes with libpng's simplified API, returning
 * libpng's failures as text.
 */
#include "stage_overlay/png.hpp"

#include <png.h>

namespace stage_overlay::png {
namespace {

// Bounds the memory a header can ask for: 16384 x 16384 x 4 bytes is 1 GiB.
constexpr std::uint32_t kMaxSide = 16384;

// Frees what libpng's simplified reader holds, however the read ends.
struct ReadImage {
  png_image image{};
  // libpng checks the version in its calls, so it must be set before the first one.
  ReadImage() { image.version = PNG_IMAGE_VERSION; }
  ~ReadImage() { png_image_free(&image); }
};

}  // namespace

std::expected<Rgba, std::string> decode(std::span<const std::uint8_t> file) {
  ReadImage read;
  // Reads only the header, so the size can be checked before the pixel buffer is allocated.
  if (!png_image_begin_read_from_memory(&read.image, file.data(), file.size()))
    return std::unexpected(std::string("png: ") + read.image.message);
  if (read.image.width == 0 || read.image.height == 0 || read.image.width > kMaxSide ||
      read.image.height > kMaxSide)
    return std::unexpected(std::string("png: picture size out of range"));
  // Must come before PNG_IMAGE_SIZE, which works out the byte count from the format.
  read.image.format = PNG_FORMAT_RGBA;
  Rgba out{read.image.width, read.image.height, {}};
  out.bytes.resize(PNG_IMAGE_SIZE(read.image));
  // A row stride of 0 means tightly packed rows from the top down.
  if (!png_image_finish_read(&read.image, nullptr, out.bytes.data(), 0, nullptr))
    return std::unexpected(std::string("png: ") + read.image.message);
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> encode(std::uint32_t width, std::uint32_t height,
                                                             std::span<const std::uint8_t> rgba) {
  // libpng is given no buffer length, so a short span would be read past its end.
  if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4)
    return std::unexpected(std::string("png: pixels do not match the size"));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // First ask for the size, then write.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
    return std::unexpected(std::string("png: ") + image.message);
  // The first pass had a null buffer and only filled in size.
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
    return std::unexpected(std::string("png: ") + image.message);
  out.resize(size);
  return out;
}

}  // namespace stage_overlay::png
