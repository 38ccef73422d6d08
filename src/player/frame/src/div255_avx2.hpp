#pragma once
// The exact (x + 127) / 255 of `div255` on sixteen 16-bit lanes, for the
// hand-written AVX2 paths of the processor frame.
#include <immintrin.h>

namespace player::frame {

__attribute__((target("avx2"), always_inline)) inline __m256i div255_epi16(__m256i x) {
  const __m256i t = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

}  // namespace player::frame
