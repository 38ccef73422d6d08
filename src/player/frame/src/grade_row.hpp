#pragma once
// The camera look's colour grade: the brightness, contrast and gamma table
// on each byte, then the saturation factor about the pixel's luma.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "player/frame/green_key.hpp"
#include "player/frame/layer_cache.hpp"

namespace player::frame {

// One BGRA word graded, as blue | green << 8 | red << 16.
inline std::uint32_t graded_pixel(std::uint32_t px, const LayerCache& c) {
  const std::int32_t* table = c.colour_table.data();
  int b = table[px & 0xFF], g = table[(px >> 8) & 0xFF], r = table[(px >> 16) & 0xFF];
  if (const int sat = c.saturation; sat != 256) {  // a factor of 256 gives every byte back unchanged
    const int luma = (77 * r + 150 * g + 29 * b + 128) >> 8;
    b = std::clamp(luma + (((b - luma) * sat + 128) >> 8), 0, 255);
    g = std::clamp(luma + (((g - luma) * sat + 128) >> 8), 0, 255);
    r = std::clamp(luma + (((r - luma) * sat + 128) >> 8), 0, 255);
  }
  return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16;
}

// The `n` pixels that follow one another from `src` graded into `out`.
void grade_row(const std::uint8_t* src, std::uint32_t* out, std::size_t n, const LayerCache& c, RowBuild build);

}  // namespace player::frame
