#include "player/frame/blend.hpp"

#include <algorithm>
#include <cstring>

#include "player/frame/output.hpp"

namespace player::frame {
namespace {

// min(255, s + (d x (255 - sa) + 127) / 255)
inline std::uint32_t over(std::uint32_t s, std::uint32_t d, std::uint32_t inv) {
  const std::uint32_t v = s + div255(static_cast<std::uint16_t>(d * inv));
  return v > 255 ? 255 : v;
}

constexpr std::size_t kBlock = 16;  // pixels

bool clear_block(const std::uint8_t* s) {
  std::uint64_t any = 0;
  for (std::size_t k = 0; k < kBlock * 4; k += 8) {
    std::uint64_t v;
    std::memcpy(&v, s + k, 8);
    any |= v;
  }
  return any == 0;
}

// `Swap` takes the source's first and third bytes crosswise (RGBA onto BGRA).
// Branch-free so that it runs on vector lanes; a clear source pixel gives the
// destination pixel back exactly.
template <bool Swap>
void blend_pixels(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t sp = load32(s + 4 * i), dp = load32(d + 4 * i);
    const std::uint32_t inv = 255u - (sp >> 24);
    const std::uint32_t c0 = over(Swap ? (sp >> 16) & 0xFF : sp & 0xFF, dp & 0xFF, inv);
    const std::uint32_t c1 = over((sp >> 8) & 0xFF, (dp >> 8) & 0xFF, inv);
    const std::uint32_t c2 = over(Swap ? sp & 0xFF : (sp >> 16) & 0xFF, (dp >> 16) & 0xFF, inv);
    store32(d + 4 * i, (dp & 0xFF000000u) | c0 | c1 << 8 | c2 << 16);
  }
}

// Overlays are mostly clear, so whole clear blocks are skipped at once.
template <bool Swap>
void blend(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src) {
  const std::size_t n = std::min(dst.size(), src.size()) / 4;
  std::uint8_t* d = dst.data();
  const std::uint8_t* s = src.data();
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock)
    if (!clear_block(s + 4 * i)) blend_pixels<Swap>(d + 4 * i, s + 4 * i, kBlock);
  blend_pixels<Swap>(d + 4 * i, s + 4 * i, n - i);
}

}  // namespace

void blend_rgba_over(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src) { blend<true>(dst, src); }
void blend_bgra_over(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src) { blend<false>(dst, src); }

}  // namespace player::frame
