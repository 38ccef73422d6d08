/*
 * Turns 32-bit X pixels into packed B, G, R, A rows. The layout and the data size are checked
 * before `out` is resized, so a refusal leaves it as it was. Pixels already in the output's byte
 * order are copied whole; others are assembled from their bytes and split by the shifts that
 * `channel_shift` derives from the masks.
 */
#include "x11capture/convert.hpp"

#include <bit>
#include <cstring>
#include <optional>

namespace x11capture {
namespace {

// The shift of an 8-bit channel mask, or nothing for any other mask.
std::optional<int> channel_shift(std::uint32_t mask) {
  // Zero has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined.
  if (mask == 0) return std::nullopt;
  const int shift = std::countr_zero(mask);
  // 0xff00 gives shift 8; a 10-bit mask such as 0x3ff00000 leaves 0x3ff and is refused.
  if ((mask >> shift) != 0xff) return std::nullopt;
  return shift;
}

// B, G, R, X in memory on a little-endian machine: pixels are copied with the fourth byte set when there is no alpha.
bool is_native_order(const PixelLayout& layout) {
  return !layout.msb_first && layout.red_mask == 0xff0000 && layout.green_mask == 0xff00 && layout.blue_mask == 0xff;
}

}  // namespace

bool to_bgra(std::span<const std::uint8_t> data, std::size_t bytes_per_line, std::uint32_t width, std::uint32_t height,
             const PixelLayout& layout, std::vector<std::uint8_t>& out) {
  const auto red = channel_shift(layout.red_mask);
  const auto green = channel_shift(layout.green_mask);
  const auto blue = channel_shift(layout.blue_mask);
  if (layout.bits_per_pixel != 32 || !red || !green || !blue) return false;
  const std::size_t row = std::size_t{width} * 4;
  // The last row may lack its padding: width 2, height 3 and 12 bytes per line need 12 * 2 + 8 =
  // 32 bytes. The height test keeps `height - 1` from wrapping at zero.
  if (bytes_per_line < row || (height > 0 && data.size() < bytes_per_line * (height - 1) + row)) return false;
  const std::uint32_t colours = layout.red_mask | layout.green_mask | layout.blue_mask;
  // With the usual masks the uncovered bits are 0xff000000, so alpha has shift 24.
  const auto alpha = layout.has_alpha ? channel_shift(~colours) : std::nullopt;

  out.resize(row * height);
  std::uint8_t* to = out.data();
  if (is_native_order(layout)) {
    // One pass of whole pixels, which the compiler vectorises.
    const std::uint32_t opaque = alpha ? 0 : 0xff000000u;
    for (std::uint32_t y = 0; y < height; ++y) {
      const std::uint8_t* from = data.data() + y * bytes_per_line;
      std::uint8_t* row_out = to + y * row;
      for (std::size_t x = 0; x < width; ++x) {
        std::uint32_t pixel;
        // `memcpy` reads the pixel without requiring `from` to be aligned.
        std::memcpy(&pixel, from + x * 4, 4);
        pixel |= opaque;
        std::memcpy(row_out + x * 4, &pixel, 4);
      }
    }
    return true;
  }
  for (std::uint32_t y = 0; y < height; ++y) {
    // `from` restarts at each row to skip the padding, while `to` runs straight on because the
    // output has none.
    const std::uint8_t* from = data.data() + y * bytes_per_line;
    for (std::uint32_t x = 0; x < width; ++x, from += 4, to += 4) {
      const std::uint32_t pixel = layout.msb_first ? (std::uint32_t{from[0]} << 24) | (std::uint32_t{from[1]} << 16) |
                                                         (std::uint32_t{from[2]} << 8) | from[3]
                                                   : (std::uint32_t{from[3]} << 24) | (std::uint32_t{from[2]} << 16) |
                                                         (std::uint32_t{from[1]} << 8) | from[0];
      // The cast keeps the low 8 bits, dropping the channels above the one shifted down.
      to[0] = static_cast<std::uint8_t>(pixel >> *blue);
      to[1] = static_cast<std::uint8_t>(pixel >> *green);
      to[2] = static_cast<std::uint8_t>(pixel >> *red);
      to[3] = alpha ? static_cast<std::uint8_t>(pixel >> *alpha) : 0xff;
    }
  }
  return true;
}

}  // namespace x11capture
