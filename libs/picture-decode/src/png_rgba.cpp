/*
 * Converts between PNG files and packed RGBA pixels. Reading goes through the shared picture
 * decoder with the kind fixed to PNG; writing uses libpng's simplified image interface.
 */
#include "picture_decode/png_rgba.hpp"

#include <png.h>

#include <optional>

#include "picture_decode/picture.hpp"

namespace picture_decode::png {
namespace {

// Inclusive: a side of 16384 passes and 16385 does not, so the pixels take at most 1 GiB.
constexpr std::uint32_t kMaxSide = 16384;

}  // namespace

std::expected<Rgba, std::string> decode(std::span<const std::uint8_t> file) {
  auto picture =
      picture_decode::decode(file, picture_decode::Kind::Png, [](std::uint32_t width, std::uint32_t height) {
        const bool in_range = width != 0 && height != 0 && width <= kMaxSide && height <= kMaxSide;
        return in_range ? std::nullopt : std::optional<std::string>("picture size out of range");
      });
  if (!picture) return std::unexpected("png: " + picture.error().text);
  return Rgba{picture->width, picture->height, std::move(picture->pixels)};
}

std::expected<std::vector<std::uint8_t>, std::string> encode(std::uint32_t width, std::uint32_t height,
                                                             std::span<const std::uint8_t> rgba, Packing packing) {
  // The match is exact: 5 x 3 needs 60 bytes, and 59 or 61 are refused.
  if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4)
    return std::unexpected(std::string("png: pixels do not match the size"));
  // libpng requires the structure to be zeroed before its fields are set.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  if (packing == Packing::fast) image.flags |= PNG_IMAGE_FLAG_FAST;
  // Written once into room for the largest file these pixels can make: asking
  // for the size first compresses the whole picture twice.
  std::vector<std::uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(image));
  // Goes in as the room available and comes back as the bytes written. The zero stride in the call
  // means packed rows.
  png_alloc_size_t size = out.size();
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
    return std::unexpected(std::string("png: ") + image.message);
  // Shortens the length only; the vector keeps its larger capacity.
  out.resize(size);
  return out;
}

}  // namespace picture_decode::png
