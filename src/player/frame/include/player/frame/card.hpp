#pragma once
// Cards: PNG pictures decoded into BGRA frames, and the built-in standby card
// shown when no camera frame is there.
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

#include "vcam_core/frame.hpp"

namespace player::frame {

// Decodes an RGB or RGBA PNG (palettes and low bit depths expanded, 16-bit
// samples cut to 8) into BGRA with alpha 255, timestamp 0.
std::expected<vcam_core::DecodedFrame, std::string> decode_card(std::span<const std::uint8_t> png);

struct CardSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// Gives the memory for a card of this size: at least width x height x 4 bytes.
using CardMemory = std::function<std::span<std::uint8_t>(std::uint32_t width, std::uint32_t height)>;
// The same decoding into memory the caller chooses once the header told the
// size: libpng writes the first width x height x 4 bytes of it and nothing else.
// Also fails with "unsupported card layout" and "no memory for the card".
std::expected<CardSize, std::string> decode_card_into(std::span<const std::uint8_t> png, const CardMemory& memory);

// The built-in 1080 x 1920 standby card, decoded once on first use and shared
// read-only by every thread.
const vcam_core::DecodedFrame& standby_card();

// The built-in card's PNG bytes.
std::span<const std::uint8_t> standby_card_png();

}  // namespace player::frame
