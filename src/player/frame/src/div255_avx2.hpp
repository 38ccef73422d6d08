#pragma once
// The exact (x + 127) / 255 of `div255` on sixteen 16-bit lanes, for the
// hand-written AVX2 paths of the processor frame.
#include <immintrin.h>

namespace player::frame {

// With t = x + 128 (at most 65,153: no lane wraps), (t + (t >> 8)) >> 8 is
// (257 t) >> 16, the high half of one multiplication.
__attribute__((target("avx2"), always_inline)) inline __m256i div255_epi16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

}  // namespace player::frame
