#pragma once
// The lens blur: softens one plane of 8-bit samples in place with a flat
// disc, the look of an out-of-focus lens. Every channel (alpha included) is
// blurred alike and on its own.
//
// The plane's rows are packed (stride width x C bytes); its row count is its
// length divided by the stride, and bytes after the last whole row are never
// touched. The radius runs from just above 0 to 8 pixels in steps of 1/256: a
// fractional radius blends the two whole discs around it. Borders are
// mirrored. Planes under 4 pixels wide or high, and radii that round to 0,
// leave the plane as it was; larger radii are capped at 8 and at
// min(rows, width) / 2 - 1.
//
// Two builds give the same bytes for every input: `lens` runs anywhere,
// `lens_avx2` only where the processor has AVX2 (see `blur_whole`, which
// chooses).
//
// The blur works in `LensScratch`, its caller's: one kept from frame to frame
// makes a plane of a size it has seen ask the heap for nothing. What it held
// before never changes the bytes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace player::blur {

// The working memory of the lens blur: the tile's rows of box sums, its
// widened context row, the disc sums of an output row, the context saved at
// tile edges and the rows' slots. Grown as needed, never shrunk.
struct LensScratch {
  std::vector<std::uint16_t> sums, margin, disc_sums;
  std::array<std::vector<std::uint8_t>, 2> edges;
  std::vector<std::uint8_t> slot_of_row;
};

// C is the channel count: 1 (NV12 luma), 2 (NV12 chroma pairs) or 4 (BGRA).
template <unsigned C>
void lens(std::span<std::uint8_t> plane, std::uint32_t width, float radius, LensScratch& scratch);
template <unsigned C>
void lens_avx2(std::span<std::uint8_t> plane, std::uint32_t width, float radius, LensScratch& scratch);

// The disc of whole radius r: entry k is the half-width of its rows at
// vertical offsets +k and -k, floor(sqrt((r + 0.5)^2 - k^2)) in 32-bit floats.
std::vector<std::uint32_t> disc(std::uint32_t r);

}  // namespace player::blur
