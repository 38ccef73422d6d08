/*
 * Wraps RGBA bytes into numbered pictures behind shared constant data, and converts byte spans
 * between straight and premultiplied colour. Straight input is checked, premultiplied in its own
 * buffer and passed on to the premultiplied route, which checks again and assigns the id.
 */
#include "stage_overlay/draw/image.hpp"

#include <atomic>
#include <cmath>

namespace stage_overlay::draw {
namespace {

bool acceptable(std::uint32_t width, std::uint32_t height, std::size_t byte_count) {
  if (width < 1 || width > kMaxImageSide || height < 1 || height > kMaxImageSide) return false;
  return byte_count == std::size_t{width} * height * 4;
}

// Ids start at 1. Relaxed order is enough because only their uniqueness across threads matters.
std::uint64_t next_id() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

std::optional<Image> Image::from_rgba(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> bytes) {
  if (!acceptable(width, height, bytes.size())) return std::nullopt;
  premultiply(bytes);
  return from_premultiplied(width, height, std::move(bytes));
}

std::optional<Image> Image::from_premultiplied(std::uint32_t width, std::uint32_t height,
                                               std::vector<std::uint8_t> bytes) {
  if (!acceptable(width, height, bytes.size())) return std::nullopt;
  return Image(std::make_shared<const Data>(Data{width, height, next_id(), std::move(bytes)}));
}

void premultiply(std::span<std::uint8_t> rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    unsigned a = rgba[i + 3];
    // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
    for (std::size_t c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * a + 127) / 255);
  }
}

void unpremultiply(std::span<std::uint8_t> rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    unsigned a = rgba[i + 3];
    // Rounding loses a little: 100 at alpha 128 comes back as 199, not 200. The cap catches colour
    // above its alpha.
    for (std::size_t c = 0; c < 3; ++c)
      rgba[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
  }
}

}  // namespace stage_overlay::draw
