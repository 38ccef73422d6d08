#pragma once
// X images to the B, G, R, A rows of scene pictures.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace x11capture {

// How the pixels of an X image are stored. Only 32 bits a pixel with 8-bit
// channels is converted: what X servers give for true-colour depths 24 and 32.
struct PixelLayout {
  int bits_per_pixel = 32;
  bool msb_first = false;  // the byte order of each 32-bit pixel
  std::uint32_t red_mask = 0xff0000;
  std::uint32_t green_mask = 0xff00;
  std::uint32_t blue_mask = 0xff;
  bool has_alpha = false;  // depth 32: the byte no colour mask covers is alpha
};

// Converts `width` x `height` pixels, rows `bytes_per_line` apart, into `out`
// (resized to 4 x width x height, rows packed) as B, G, R, A; pictures
// without alpha get 255. False, with `out` untouched, for a layout other than
// the one above or rows that do not fit in `data`.
bool to_bgra(std::span<const std::uint8_t> data, std::size_t bytes_per_line, std::uint32_t width, std::uint32_t height,
             const PixelLayout& layout, std::vector<std::uint8_t>& out);

}  // namespace x11capture
