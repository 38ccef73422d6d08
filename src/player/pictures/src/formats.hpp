#pragma once
// One decoder per picture kind, each giving straight RGBA or nothing.
#include <cstdint>
#include <optional>
#include <span>

#include "player/pictures/decode.hpp"

namespace player::pictures {

// Whether a header's size may be decoded: no zero side, at most `max_pixels`.
inline bool size_allowed(std::uint32_t width, std::uint32_t height, std::uint64_t max_pixels) {
  return width != 0 && height != 0 && std::uint64_t{width} * height <= max_pixels;
}

std::optional<Rgba> decode_png(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);
std::optional<Rgba> decode_jpeg(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);
std::optional<Rgba> decode_webp(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);

}  // namespace player::pictures
