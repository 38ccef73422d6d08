/*
 * Decodes a WebP to packed RGBA, taking the size from the header so that refuse_size can turn a
 * picture away before its buffer is allocated.
 */
#include <webp/decode.h>

#include "formats.hpp"

namespace player::pictures {

Decoded decode_webp(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  const auto not_a_picture = std::unexpected(std::string(kNotAPicture));
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return not_a_picture;
  if (features.width <= 0 || features.height <= 0) return not_a_picture;
  const auto w = static_cast<std::uint32_t>(features.width);
  const auto h = static_cast<std::uint32_t>(features.height);
  if (auto refusal = refuse_size(w, h, max_pixels)) return std::unexpected(std::move(*refusal));
  // Pictures without alpha come out with alpha 255.
  Rgba out{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  // Passing the buffer size makes libwebp fail instead of writing past the end; the stride is four
  // bytes per pixel.
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), out.pixels.data(), out.pixels.size(),
                          static_cast<int>(w * 4)))
    return not_a_picture;
  return out;
}

}  // namespace player::pictures
