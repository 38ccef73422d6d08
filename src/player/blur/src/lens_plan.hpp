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

// 65536 / the disc's pixel count, rounded.
std::uint32_t disc_reciprocal(std::uint32_t r);

// Where the column tile starting at x0 ends: 256 pixels wide, but the last
// tile takes the rest when under 128 pixels would remain (128 to 383 wide).
inline std::uint32_t tile_end(std::uint32_t x0, std::uint32_t width) {
  const std::uint32_t end = x0 + std::min<std::uint32_t>(256, width - x0);
  return width - end < 128 ? width : end;
}

// The widest tile.
inline constexpr std::uint32_t kMaxTile = 384;

}  // namespace player::blur
