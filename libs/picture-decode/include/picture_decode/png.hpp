#pragma once
// PNG decoding on libpng with the expansions every reader here wants:
// palettes, low bit depths and transparency chunks become 8-bit channels and
// 16-bit channels are cut to their high byte. The caller sees the layout the
// pixels will have before any pixel is decoded and chooses their memory then,
// so a size can be refused before it is allocated.
#include <cstdint>
#include <cstdio>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace picture_decode::png {

enum class ColourType : std::uint8_t { Grayscale, Rgb, Indexed, GrayscaleAlpha, Rgba };
enum class BitDepth : std::uint8_t { One, Two, Four, Eight, Sixteen };

// "Grayscale", "Rgb", "Indexed", "GrayscaleAlpha", "Rgba".
std::string_view name(ColourType colour);
// "One", "Two", "Four", "Eight", "Sixteen".
std::string_view name(BitDepth depth);

enum class Steps : std::uint8_t {
  Expand,      // the expansions above; the layout then says what came out
  ExpandBgrx,  // the expansions, alpha dropped, then B, G, R, 255 for each pixel
  ExpandRgba,  // the expansions, grey widened to R = G = B, alpha 255 where the file has none
};

struct Layout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ColourType file_colour = ColourType::Rgb;  // as stored in the file, before any step
  ColourType colour = ColourType::Rgb;       // after the steps
  BitDepth depth = BitDepth::Eight;          // after the steps
  std::size_t row_bytes = 0;                 // after the steps
};

// Called once the header is read, with the layout after the steps: gives the
// memory for the pixels (at least height x row_bytes bytes, rows back to back),
// or a text that ends decoding with that text as the error.
using Memory = std::function<std::expected<std::span<std::uint8_t>, std::string>(const Layout&)>;

struct Options {
  Steps steps = Steps::Expand;
  // Larger sides are refused by libpng while it reads the header.
  std::uint32_t max_side = 1'000'000;
  // The most libpng may hold for one chunk (text, colour profiles) while it
  // reads; 0 keeps libpng's own bound.
  std::size_t max_chunk_bytes = 0;
  // When set, called with the header's sides before libpng takes the memory
  // for a row (gigabytes for the widest side a header may claim): a text ends
  // decoding with that text as the error.
  std::function<std::optional<std::string>(std::uint32_t width, std::uint32_t height)> check_sides = {};
};

// Decodes from memory or from an open file (read from its current position).
// Errors are libpng's texts, or the text `memory` gave.
std::expected<Layout, std::string> decode(std::span<const std::uint8_t> png, const Options& options,
                                          const Memory& memory);
std::expected<Layout, std::string> decode(std::FILE* file, const Options& options, const Memory& memory);

}  // namespace picture_decode::png
