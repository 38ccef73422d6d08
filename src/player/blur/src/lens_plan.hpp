#pragma once
// The decisions the lens blur makes before touching a sample: the radius
// split and the column tiles.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace player::blur {

struct RadiusSplit {
  std::uint32_t inner = 0;  // the whole disc's radius, 0 to 8
  std::uint32_t frac = 0;   // the outer disc's weight in 1/256, 0 to 255
  std::uint32_t outer = 0;  // inner + 1 when frac > 0, else inner: the context width
};

// None when the plane stays as it is (too small, or a radius that rounds to 0).
std::optional<RadiusSplit> split_radius(float radius, std::uint32_t width, std::size_t rows);

// Entry k of `disc(r)`, worked out alone.
std::uint32_t half_width(std::uint32_t r, std::uint32_t k);

// 65536 / the disc's pixel count, rounded.
std::uint32_t disc_reciprocal(std::uint32_t r);

// Column tiles are 1,024 samples wide: 256 BGRA pixels, or a whole row of a
// 1080-pixel-wide luma or chroma plane, whose box sums (up to 17 rows of 9
// half-widths each) stay in the core's second-level cache.
inline constexpr std::uint32_t kTileSamples = 1024;

// The pixels of a tile of pixels of C samples, and of the widest tile.
constexpr std::uint32_t tile_pixels(unsigned channels) { return kTileSamples / channels; }
constexpr std::uint32_t max_tile(unsigned channels) { return tile_pixels(channels) * 3 / 2; }

// Where the column tile starting at x0 ends: tile_pixels wide, but the last
// tile takes the rest when under half a tile would remain (up to max_tile).
inline std::uint32_t tile_end(std::uint32_t x0, std::uint32_t width, unsigned channels) {
  const std::uint32_t tile = tile_pixels(channels);
  const std::uint32_t end = x0 + std::min(tile, width - x0);
  return width - end < tile / 2 ? width : end;
}

}  // namespace player::blur
