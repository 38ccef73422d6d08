#include "player/frame/blend.hpp"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

#include "base/cpu_features.hpp"
#include "div255_avx2.hpp"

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

// The same on eight pixels at once, clear groups of eight skipped; returns
// how many pixels it did.
template <bool Swap>
__attribute__((target("avx2"))) std::size_t blend_avx2(std::uint8_t* __restrict d, const std::uint8_t* __restrict s,
                                                      std::size_t count) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  const __m256i alpha_bytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  // Per pixel: the source in the destination's byte order, and its alpha spread over the pixel's 16-bit lanes.
  const __m256i order = Swap ? _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5,
                                                4, 7, 10, 9, 8, 11, 14, 13, 12, 15)
                             : _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5,
                                                6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i spread_alpha = _mm256_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1, 6, -1, 6,
                                                -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1);
  // min(255, s + (d x (255 - sa) + 127) / 255) on the 16-bit lanes of four pixels.
  auto over4 = [&](__m256i s16, __m256i d16) __attribute__((target("avx2"))) {
    const __m256i inv = _mm256_sub_epi16(full, _mm256_shuffle_epi8(s16, spread_alpha));
    return _mm256_add_epi16(s16, div255_epi16(_mm256_mullo_epi16(d16, inv)));
  };
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
    if (_mm256_testz_si256(sp, sp)) continue;  // clear: the destination stays exactly
    const __m256i src = _mm256_shuffle_epi8(sp, order);
    const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i));
    const __m256i lo = over4(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(dp, zero));
    const __m256i hi = over4(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(dp, zero));
    // Saturating packing is the min(255, ...); the destination keeps its alpha.
    const __m256i mixed = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), dp, alpha_bytes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), mixed);
  }
  return i;
}

#define ZZ_AVX512 __attribute__((target("avx512f,avx512bw")))

// `blend_avx2` on sixteen pixels at once, the same integer steps on twice the lanes.
template <bool Swap>
ZZ_AVX512 std::size_t blend_avx512(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, std::size_t count) {
  const __m512i zero = _mm512_setzero_si512(), full = _mm512_set1_epi16(255);
  const __m512i half = _mm512_set1_epi16(128), by257 = _mm512_set1_epi16(257);
  const __m512i order = _mm512_broadcast_i32x4(Swap ? _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15)
                                                    : _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __m512i spread_alpha =
      _mm512_broadcast_i32x4(_mm_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1));
  auto over8 = [&](__m512i s16, __m512i d16) ZZ_AVX512 {
    const __m512i inv = _mm512_sub_epi16(full, _mm512_shuffle_epi8(s16, spread_alpha));
    return _mm512_add_epi16(s16, _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(d16, inv), half), by257));
  };
  constexpr __mmask64 kAlphaBytes = 0x8888'8888'8888'8888ull;
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m512i sp = _mm512_loadu_si512(s + 4 * i);
    if (_mm512_test_epi32_mask(sp, sp) == 0) continue;  // clear: the destination stays exactly
    const __m512i src = _mm512_shuffle_epi8(sp, order);
    const __m512i dp = _mm512_loadu_si512(d + 4 * i);
    const __m512i lo = over8(_mm512_unpacklo_epi8(src, zero), _mm512_unpacklo_epi8(dp, zero));
    const __m512i hi = over8(_mm512_unpackhi_epi8(src, zero), _mm512_unpackhi_epi8(dp, zero));
    // Saturating packing is the min(255, ...); the destination keeps its alpha.
    _mm512_storeu_si512(d + 4 * i, _mm512_mask_blend_epi8(kAlphaBytes, _mm512_packus_epi16(lo, hi), dp));
  }
  return i;
}

#undef ZZ_AVX512

// Overlays are mostly clear, so clear stretches are skipped at once.
template <bool Swap>
void blend(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src) {
  const std::size_t n = std::min(dst.size(), src.size()) / 4;
  std::uint8_t* d = dst.data();
  const std::uint8_t* s = src.data();
  const base::CpuFeatures& cpu = base::cpu_features();
  std::size_t i = cpu.avx512_vbmi ? blend_avx512<Swap>(d, s, n) : 0;
  if (cpu.avx2) i += blend_avx2<Swap>(d + 4 * i, s + 4 * i, n - i);
  for (; i + kBlock <= n; i += kBlock)
    if (!clear_block(s + 4 * i)) blend_pixels<Swap>(d + 4 * i, s + 4 * i, kBlock);
  blend_pixels<Swap>(d + 4 * i, s + 4 * i, n - i);
}

}  // namespace

void blend_rgba_over(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src) { blend<true>(dst, src); }

std::vector<std::uint8_t> painted_rows(std::span<const std::uint8_t> picture, std::uint32_t width) {
  const std::size_t row_bytes = std::size_t{width} * 4;
  std::vector<std::uint8_t> rows(row_bytes ? picture.size() / row_bytes : 0);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const std::uint8_t* row = picture.data() + y * row_bytes;
    std::uint8_t any = 0;
    for (std::size_t i = 0; i < row_bytes; ++i) any |= row[i];
    rows[y] = any != 0;
  }
  return rows;
}
void blend_bgra_over(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src) { blend<false>(dst, src); }

}  // namespace player::frame
