#pragma once
// What picture decoding promises for any bytes, checked by the libFuzzer
// target and by the test that replays its corpus.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "player/pictures/decode.hpp"

namespace pictures_fuzz {

// Empty when decoding `bytes` kept every promise, else what broke.
inline std::string check_decode(std::span<const std::uint8_t> bytes) {
  using namespace player::pictures;
  if (const auto rgba = decode_rgba(bytes, kSpriteMaxPixels)) {
    if (rgba->width < 1 || rgba->height < 1) return "a zero side";
    if (std::uint64_t{rgba->width} * rgba->height > kSpriteMaxPixels) return "over the pixel limit";
    if (rgba->pixels.size() != std::size_t{rgba->width} * rgba->height * 4) return "pixels of the wrong size";
  }
  if (const auto image = decode(bytes)) {
    if (std::max(image->width(), image->height()) > kOverlaySide) return "not reduced";
    if (image->pixels().size() != std::size_t{image->width()} * image->height() * 4) return "image of the wrong size";
  }
  return {};
}

}  // namespace pictures_fuzz
