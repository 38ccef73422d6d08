// AVX2 forms of the NV12 rows, 32 pixels a step. Built for AVX2 function by
// function, so the library still runs where the processor lacks it; the caller
// picks them at run time.
#include <immintrin.h>

#include "nv12_rows.hpp"

namespace vcam_core::nv12_rows {
namespace {

constexpr std::uint32_t kStep = 32;  // pixels a step: four 256-bit loads of BGRA

// pack/hadd work within each 128-bit lane, which leaves the four groups of
// four output dwords as 0 2 4 6 | 1 3 5 7; this puts them back in order.
__attribute__((target("avx2"))) __m256i lanes_in_order(__m256i v) {
  return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

__attribute__((target("avx2"))) __m256i load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Eight pixels to eight pairs of 16-bit partial luma sums. G's 129 does not fit
// a signed byte, so G is taken twice: 25B + 100G and 66R + 29G, each at most
// 31,875 and so below maddubs' saturation.
__attribute__((target("avx2"))) __m256i luma_halves(__m256i px) {
  const __m256i bgrg = _mm256_setr_epi8(0, 1, 2, 1, 4, 5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13,  //
                                        0, 1, 2, 1, 4, 5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13);
  const __m256i coeffs = _mm256_set1_epi32(0x1D'42'64'19);  // 25, 100, 66, 29 from the low byte
  return _mm256_maddubs_epi16(_mm256_shuffle_epi8(px, bgrg), coeffs);
}

// Sixteen pixels' luma sums as 16-bit lanes to output bytes. The whole sum
// is at most 56,100: exact in an unsigned 16-bit lane with the rounding 128
// and the offset 16 << 8 added, so a logical shift gives the final value.
__attribute__((target("avx2"))) __m256i luma_finish(__m256i a, __m256i b) {
  const __m256i sums = _mm256_hadd_epi16(luma_halves(a), luma_halves(b));
  return _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(128 + (16 << 8))), 8);
}

// Eight pixels of each row: per 2 x 2 block, the averages of B, G, R, A as
// 16-bit lanes (each four-byte sum at most 1,020).
__attribute__((target("avx2"))) __m256i block_averages(__m256i top, __m256i bottom) {
  // Each channel of a pixel pair side by side, so that one maddubs adds them.
  const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,  //
                                         0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i sum = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(top, pairs), ones),
                                       _mm256_maddubs_epi16(_mm256_shuffle_epi8(bottom, pairs), ones));
  return _mm256_srli_epi16(sum, 2);
}

// Eight blocks' averages as bytes B G R A to their Cb, Cr as 16-bit lanes,
// still offset by 32,768 (see chroma_bytes). The products are split so that
// each add of maddubs gives one half of Cb and one half of Cr in place:
// 112b - 74g with 112r - 94g, then -38r with -18b; no partial leaves
// -28,560..28,560, so none saturates.
__attribute__((target("avx2"))) __m256i cb_cr(__m256i averages) {
  const __m256i bgrg = _mm256_setr_epi8(0, 1, 2, 1, 4, 5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13,  //
                                        0, 1, 2, 1, 4, 5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13);
  const __m256i r_b = _mm256_setr_epi8(2, -1, 0, -1, 6, -1, 4, -1, 10, -1, 8, -1, 14, -1, 12, -1,  //
                                       2, -1, 0, -1, 6, -1, 4, -1, 10, -1, 8, -1, 14, -1, 12, -1);
  const __m256i first = _mm256_setr_epi8(112, -74, 112, -94, 112, -74, 112, -94, 112, -74, 112, -94, 112, -74, 112,
                                         -94, 112, -74, 112, -94, 112, -74, 112, -94, 112, -74, 112, -94, 112, -74,
                                         112, -94);
  const __m256i second = _mm256_setr_epi8(-38, 0, -18, 0, -38, 0, -18, 0, -38, 0, -18, 0, -38, 0, -18, 0,  //
                                          -38, 0, -18, 0, -38, 0, -18, 0, -38, 0, -18, 0, -38, 0, -18, 0);
  return _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(averages, bgrg), first),
                          _mm256_maddubs_epi16(_mm256_shuffle_epi8(averages, r_b), second));
}

// (x + 128) >> 8, arithmetic, then + 128 equals (x + 128 + (128 << 8)) >> 8
// logical: the added 32,768 makes every x from -28,560 to 28,560 positive as
// an unsigned 16-bit lane.
__attribute__((target("avx2"))) __m256i chroma_bytes(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(static_cast<short>(128 + (128 << 8)))), 8);
}

}  // namespace

__attribute__((target("avx2")))
void luma_avx2(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t width) {
  if (width < kStep) return luma_scalar(src, dst, width);
  auto step = [&](std::uint32_t x) __attribute__((target("avx2"))) {
    const std::uint8_t* p = src + 4 * x;
    const __m256i lo = luma_finish(load(p), load(p + 32)), hi = luma_finish(load(p + 64), load(p + 96));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), lanes_in_order(_mm256_packus_epi16(lo, hi)));
  };
  for (std::uint32_t x = 0; x + kStep <= width; x += kStep) step(x);
  // The tail as the last whole step, over pixels already done: each byte is its own pixel's.
  if (width % kStep) step(width - kStep);
}

__attribute__((target("avx2")))
void chroma_avx2(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
                 std::uint8_t* __restrict dst, std::uint32_t width) {
  if (width < kStep) return chroma_scalar(top, bottom, dst, width);
  auto step = [&](std::uint32_t x) __attribute__((target("avx2"))) {
    const std::uint8_t* t = top + 4 * x;
    const std::uint8_t* b = bottom + 4 * x;
    __m256i averages[4];
    for (int i = 0; i < 4; ++i) averages[i] = block_averages(load(t + 32 * i), load(b + 32 * i));
    const __m256i lo = chroma_bytes(cb_cr(_mm256_packus_epi16(averages[0], averages[1])));
    const __m256i hi = chroma_bytes(cb_cr(_mm256_packus_epi16(averages[2], averages[3])));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), lanes_in_order(_mm256_packus_epi16(lo, hi)));
  };
  for (std::uint32_t x = 0; x + kStep <= width; x += kStep) step(x);
  // The tail as the last whole step, over blocks already done (the width is
  // even, so the step starts on a block): each pair of bytes is its own block's.
  if (width % kStep) step(width - kStep);
}

}  // namespace vcam_core::nv12_rows
