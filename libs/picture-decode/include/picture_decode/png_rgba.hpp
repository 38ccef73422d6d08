#pragma once
// PNG files as 8-bit RGBA pixels (straight alpha, rows top to bottom, no
// padding): the PNG writer of all three programs, and a reader for its files
// through the picture decoder.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace picture_decode::png {

struct Rgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;
};

// Any PNG, converted to RGBA; sides above 16384 are refused before any
// pixels are allocated.
std::expected<Rgba, std::string> decode(std::span<const std::uint8_t> file);
// How a file is packed: small for files kept or sent, fast for files only
// looked at or read back (written in about a third of the time, larger).
enum class Packing { small, fast };

// `rgba` holds width·height·4 bytes.
std::expected<std::vector<std::uint8_t>, std::string> encode(std::uint32_t width, std::uint32_t height,
                                                             std::span<const std::uint8_t> rgba,
                                                             Packing packing = Packing::small);

}  // namespace picture_decode::png
