#pragma once
// One decoder per picture kind, each giving straight RGBA or why not.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "player/pictures/decode.hpp"

namespace player::pictures {

// Nothing when a header's size may be decoded; else why not: kNotAPicture
// for a zero side, "picture {w} x {h} has more than {max_pixels} pixels".
inline std::optional<std::string> refuse_size(std::uint32_t width, std::uint32_t height, std::uint64_t max_pixels) {
  if (width == 0 || height == 0) return std::string(kNotAPicture);
  if (std::uint64_t{width} * height <= max_pixels) return std::nullopt;
  return "picture " + std::to_string(width) + " x " + std::to_string(height) + " has more than " +
         std::to_string(max_pixels) + " pixels";
}

Decoded decode_png(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);
Decoded decode_jpeg(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);
Decoded decode_webp(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);

}  // namespace player::pictures
