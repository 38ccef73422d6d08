// The AVX2 form of the YUYV row, eight pixels a step. Built for AVX2 function
// by function, so the library still runs where the processor lacks it; the
// caller picks it at run time.
#include <immintrin.h>

#include "yuyv_rows.hpp"

namespace webcam::yuyv_rows {

// Each channel is the BT.601 sum of vcam_core::bt601 in a 32-bit lane,
// shifted arithmetically and clamped to a byte by the two saturating packs,
// exactly as the portable table does.
__attribute__((target("avx2"))) void row_avx2(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst,
                                              std::uint32_t width) {
  const __m128i lumas = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i us = _mm_setr_epi8(1, 1, 5, 5, 9, 9, 13, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i vs = _mm_setr_epi8(3, 3, 7, 7, 11, 11, 15, 15, -1, -1, -1, -1, -1, -1, -1, -1);
  // Per 128-bit lane: four blues, greens, reds and alphas to four whole pixels.
  const __m256i interleave = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                              0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const __m256i offset = _mm256_set1_epi32(-298 * 16 + 128), half = _mm256_set1_epi32(128);
  const __m256i alpha = _mm256_set1_epi32(255);
  std::uint32_t x = 0;
  for (; x + 8 <= width; x += 8, src += 16, dst += 32) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m256i y = _mm256_cvtepu8_epi32(_mm_shuffle_epi8(s, lumas));
    const __m256i u = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(s, us)), half);
    const __m256i v = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(s, vs)), half);
    const __m256i c = _mm256_add_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(298)), offset);
    const __m256i b = _mm256_srai_epi32(_mm256_add_epi32(c, _mm256_mullo_epi32(u, _mm256_set1_epi32(516))), 8);
    const __m256i g = _mm256_srai_epi32(
        _mm256_add_epi32(c, _mm256_add_epi32(_mm256_mullo_epi32(u, _mm256_set1_epi32(-100)),
                                             _mm256_mullo_epi32(v, _mm256_set1_epi32(-208)))),
        8);
    const __m256i r = _mm256_srai_epi32(_mm256_add_epi32(c, _mm256_mullo_epi32(v, _mm256_set1_epi32(409))), 8);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(b, g), _mm256_packs_epi32(r, alpha));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_shuffle_epi8(bytes, interleave));
  }
  row_scalar(src, dst, width - x);
}

}  // namespace webcam::yuyv_rows
