#include "player/frame/blend.hpp"

#include <algorithm>

namespace player::frame {
namespace {

// min(255, s + (d x (255 - sa) + 127) / 255)
inline std::uint8_t over(unsigned s, unsigned d, unsigned inv) {
  const unsigned v = s + (d * inv + 127) / 255;
  return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

// `Swap` takes the source's first and third bytes crosswise (RGBA onto BGRA).
template <bool Swap>
void blend(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src) {
  const std::size_t n = std::min(dst.size(), src.size()) / 4;
  std::uint8_t* __restrict d = dst.data();
  const std::uint8_t* __restrict s = src.data();
  for (std::size_t i = 0; i < n; ++i, d += 4, s += 4) {
    const unsigned inv = 255u - s[3];
    d[0] = over(s[Swap ? 2 : 0], d[0], inv);
    d[1] = over(s[1], d[1], inv);
    d[2] = over(s[Swap ? 0 : 2], d[2], inv);
  }
}

}  // namespace

void blend_rgba_over(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src) { blend<true>(dst, src); }
void blend_bgra_over(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src) { blend<false>(dst, src); }

}  // namespace player::frame
