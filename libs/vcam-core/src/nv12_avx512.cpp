// AVX-512 forms of the NV12 rows, 64 pixels a step: the AVX2 rows' integer
// steps on twice the lanes. Built for AVX-512 function by function, so the
// library still runs where the processor lacks it; the caller picks them at
// run time.
#include <immintrin.h>

#include <array>
#include <cstddef>

#include "nv12_rows.hpp"

namespace vcam_core::nv12_rows {
namespace {

#define ZZ_AVX512 __attribute__((target("avx512f,avx512bw")))

constexpr std::uint32_t kStep = 64;  // pixels a step: four 512-bit loads of BGRA

ZZ_AVX512 inline __m512i load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }

// The same sixteen-byte shuffle in each 128-bit lane.
ZZ_AVX512 inline __m512i each_lane(__m128i pattern) { return _mm512_broadcast_i32x4(pattern); }

// Sixteen pixels' luma bytes, each in the low byte of its 32-bit lane. G's
// 129 does not fit a signed byte, so G is taken twice: 25B + 100G and 66R +
// 29G (each at most 31,875, below maddubs' saturation), then summed into one
// 32-bit lane by a multiply-add by ones.
ZZ_AVX512 inline __m512i luma16(__m512i px) {
  const __m512i bgrg = each_lane(_mm_setr_epi8(0, 1, 2, 1, 4, 5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13));
  const __m512i coeffs = _mm512_set1_epi32(0x1D'42'64'19);  // 25, 100, 66, 29 from the low byte
  const __m512i halves = _mm512_maddubs_epi16(_mm512_shuffle_epi8(px, bgrg), coeffs);
  const __m512i sums = _mm512_madd_epi16(halves, _mm512_set1_epi16(1));
  return _mm512_srli_epi32(_mm512_add_epi32(sums, _mm512_set1_epi32(128 + (16 << 8))), 8);
}

// Sixteen pixels of each row: per 2 x 2 block, the averages of B, G, R, A as
// 16-bit lanes (each four-byte sum at most 1,020).
ZZ_AVX512 inline __m512i block_averages(__m512i top, __m512i bottom) {
  const __m512i pairs = each_lane(_mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15));
  const __m512i ones = _mm512_set1_epi8(1);
  const __m512i sum = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_shuffle_epi8(top, pairs), ones),
                                       _mm512_maddubs_epi16(_mm512_shuffle_epi8(bottom, pairs), ones));
  return _mm512_srli_epi16(sum, 2);
}

// Blocks' averages as bytes B G R A to their Cb, Cr bytes' 16-bit lanes:
// 112b - 74g with 112r - 94g, then -38r with -18b (no partial leaves
// -28,560..28,560, so none saturates); (x + 128) >> 8, then + 128, as a
// logical shift of x offset by 32,768.
ZZ_AVX512 inline __m512i chroma_words(__m512i averages) {
  const __m512i bgrg = each_lane(_mm_setr_epi8(0, 1, 2, 1, 4, 5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13));
  const __m512i r_b = each_lane(_mm_setr_epi8(2, -1, 0, -1, 6, -1, 4, -1, 10, -1, 8, -1, 14, -1, 12, -1));
  const __m512i first = _mm512_set1_epi32(static_cast<int>(0xA2'70'B6'70u));   // 112, -74, 112, -94
  const __m512i second = _mm512_set1_epi32(static_cast<int>(0x00'EE'00'DAu));  // -38, 0, -18, 0
  const __m512i x = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_shuffle_epi8(averages, bgrg), first),
                                     _mm512_maddubs_epi16(_mm512_shuffle_epi8(averages, r_b), second));
  return _mm512_srli_epi16(_mm512_add_epi16(x, _mm512_set1_epi16(static_cast<short>(128 + (128 << 8)))), 8);
}

// Packing works within each 128-bit lane: after two packs of four vectors
// of sixteen pixels, lane i holds pixels 4i..4i+3 of each vector in turn.
// Dword q of the row comes from dword 4 (q % 4) + q / 4.
ZZ_AVX512 inline __m512i luma_in_order(__m512i v) {
  return _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15), v);
}

// After the packs of the chroma step, lane i holds the Cb Cr pairs of blocks
// 2i and 2i + 1 of each eight-block group in turn: block b's pair is word
// 8 (b % 8 / 2) + 2 (b / 8) + b % 2.
constexpr std::array<short, 32> kChromaOrder = [] {
  std::array<short, 32> order{};
  for (int b = 0; b < 32; ++b) order[b] = static_cast<short>(8 * (b % 8 / 2) + 2 * (b / 8) + b % 2);
  return order;
}();

ZZ_AVX512 inline __m512i chroma_in_order(__m512i v) {
  return _mm512_permutexvar_epi16(_mm512_loadu_si512(kChromaOrder.data()), v);
}

}  // namespace

ZZ_AVX512 void luma_avx512(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t width) {
  if (width < kStep) return luma_avx2(src, dst, width);
  auto step = [&](std::uint32_t x) ZZ_AVX512 {
    const std::uint8_t* p = src + 4 * x;
    const __m512i lo = _mm512_packus_epi32(luma16(load(p)), luma16(load(p + 64)));
    const __m512i hi = _mm512_packus_epi32(luma16(load(p + 128)), luma16(load(p + 192)));
    _mm512_storeu_si512(dst + x, luma_in_order(_mm512_packus_epi16(lo, hi)));
  };
  for (std::uint32_t x = 0; x + kStep <= width; x += kStep) step(x);
  // The tail as the last whole step, over pixels already done: each byte is its own pixel's.
  if (width % kStep) step(width - kStep);
}

ZZ_AVX512 void chroma_avx512(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
                             std::uint8_t* __restrict dst, std::uint32_t width) {
  if (width < kStep) return chroma_avx2(top, bottom, dst, width);
  auto step = [&](std::uint32_t x) ZZ_AVX512 {
    const std::uint8_t* t = top + 4 * x;
    const std::uint8_t* b = bottom + 4 * x;
    __m512i averages[4];
    for (int i = 0; i < 4; ++i) averages[i] = block_averages(load(t + 64 * i), load(b + 64 * i));
    const __m512i lo = chroma_words(_mm512_packus_epi16(averages[0], averages[1]));
    const __m512i hi = chroma_words(_mm512_packus_epi16(averages[2], averages[3]));
    _mm512_storeu_si512(dst + x, chroma_in_order(_mm512_packus_epi16(lo, hi)));
  };
  for (std::uint32_t x = 0; x + kStep <= width; x += kStep) step(x);
  // The tail as the last whole step, over blocks already done (the width is
  // even, so the step starts on a block): each pair of bytes is its own block's.
  if (width % kStep) step(width - kStep);
}

#undef ZZ_AVX512

#define ZZ_AVX512_VNNI __attribute__((target("avx512f,avx512bw,avx512vnni")))

// `luma16` by byte dot products: each pixel's B, G, R, A times 25, 64, 66, 0
// and then its G times 65 more (G's 129 does not fit a signed byte) added to
// the rounding and offset in its own 32-bit lane, with no step that saturates.
ZZ_AVX512_VNNI inline __m512i luma16_vnni(__m512i px) {
  const __m512i most = _mm512_set1_epi32(0x00'42'40'19), rest = _mm512_set1_epi32(0x00'00'41'00);
  const __m512i sums = _mm512_dpbusd_epi32(_mm512_dpbusd_epi32(_mm512_set1_epi32(128 + (16 << 8)), px, most), px, rest);
  return _mm512_srli_epi32(sums, 8);
}

ZZ_AVX512_VNNI void luma_avx512_vnni(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst,
                                     std::uint32_t width) {
  if (width < kStep) return luma_avx2(src, dst, width);
  auto step = [&](std::uint32_t x) ZZ_AVX512_VNNI {
    const std::uint8_t* p = src + 4 * x;
    const __m512i lo = _mm512_packus_epi32(luma16_vnni(load(p)), luma16_vnni(load(p + 64)));
    const __m512i hi = _mm512_packus_epi32(luma16_vnni(load(p + 128)), luma16_vnni(load(p + 192)));
    _mm512_storeu_si512(dst + x, luma_in_order(_mm512_packus_epi16(lo, hi)));
  };
  for (std::uint32_t x = 0; x + kStep <= width; x += kStep) step(x);
  if (width % kStep) step(width - kStep);  // as `luma_avx512`'s tail
}

#undef ZZ_AVX512_VNNI

}  // namespace vcam_core::nv12_rows
