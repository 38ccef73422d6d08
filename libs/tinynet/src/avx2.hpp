#pragma once
// What the AVX2 paths share. Every function that uses AVX2 or FMA
// carries TINYNET_AVX2 and runs only after Isa::detect said Avx2: the library
// itself stays baseline x86-64.
#include <immintrin.h>

#include "tinynet/kernels/isa.hpp"

#define TINYNET_AVX2 __attribute__((target("avx2,fma")))

namespace tinynet::kernels {

// The activations the AVX2 layer paths apply before the store; the same
// comparisons as `activate`. Sigmoid is left to one pass over the whole output.
TINYNET_AVX2 inline __m256 activate_before_store(Act act, __m256 v) {
  const __m256 zero = _mm256_setzero_ps(), six = _mm256_set1_ps(6.0f);
  switch (act) {
    case Act::Relu: return _mm256_max_ps(v, zero);
    case Act::Relu6: return _mm256_min_ps(_mm256_max_ps(v, zero), six);
    case Act::HardSwish: {
      const __m256 gate = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(v, _mm256_set1_ps(3.0f)), zero), six);
      return _mm256_div_ps(_mm256_mul_ps(v, gate), six);
    }
    case Act::None:
    case Act::Sigmoid: return v;
  }
  return v;
}

// The activation left for after the store.
inline Act after_store(Act act) { return act == Act::Sigmoid ? Act::Sigmoid : Act::None; }

}  // namespace tinynet::kernels
