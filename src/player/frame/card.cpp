/*
 * Decodes PNG cards with libpng's simplified reader in two steps, header first and pixels second,
 * and keeps the built-in card for the life of the process.
 */
#include "player/frame/card.hpp"

#include <fmt/format.h>
#include <png.h>

#include <memory>

#include "base/panic.hpp"

namespace player::frame {
namespace {

// Frees libpng's reader state on every return path, including the early errors.
struct PngImage {
  png_image image{};
  // libpng refuses an image whose version is not set before reading begins.
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
};

}  // namespace

std::expected<vcam_core::DecodedFrame, std::string> decode_card(std::span<const std::uint8_t> png) {
  PngImage img;
  if (!png_image_begin_read_from_memory(&img.image, png.data(), png.size()))
    return std::unexpected(std::string(img.image.message));
  // The simplified reader has already expanded palettes, low bit depths and a
  // transparency chunk into the format it reports.
  if (!(img.image.format & PNG_FORMAT_FLAG_COLOR))
    return std::unexpected(fmt::format("unsupported card color type {}",
                                       img.image.format & PNG_FORMAT_FLAG_ALPHA ? "GrayscaleAlpha" : "Grayscale"));
  vcam_core::DecodedFrame frame;
  frame.width = img.image.width;
  frame.height = img.image.height;
  frame.format = vcam_core::PixelFormat::Bgra;
  // Must come before the size is computed: PNG_IMAGE_SIZE follows the format, here 4 bytes a
  // pixel, and finish_read converts to it.
  img.image.format = PNG_FORMAT_BGRA;
  frame.data.resize(PNG_IMAGE_SIZE(img.image));
  if (!png_image_finish_read(&img.image, nullptr, frame.data.data(), 0, nullptr))
    return std::unexpected(std::string(img.image.message));
  // Transparency is discarded, not blended: a clear pixel shows whatever colour the file stores
  // under it.
  for (std::size_t i = 3; i < frame.data.size(); i += 4) frame.data[i] = 255;
  return frame;
}

const vcam_core::DecodedFrame& standby_card() {
  static const vcam_core::DecodedFrame card = [] {
    auto decoded = decode_card(standby_card_png());
    // The card is part of the program, so a failure here cannot be handled by a caller.
    if (!decoded) base::panic(fmt::format("built-in standby card does not decode: {}", decoded.error()));
    return std::move(*decoded);
  }();
  return card;
}

}  // namespace player::frame
