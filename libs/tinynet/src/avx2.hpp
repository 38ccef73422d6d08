#pragma once
// What the AVX2 paths share. Every function that uses AVX2 or FMA
// carries TINYNET_AVX2 and runs only after Isa::detect said Avx2: the library
// itself stays baseline x86-64.
#include <immintrin.h>

#include <cstddef>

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

// The sums of a tile of P output pixels by G registers of 8 output channels,
// as the full and the pointwise convolutions' tiles keep them: every loop
// unrolled and every step inlined, so that they stay in registers.
template <std::size_t P, std::size_t G>
struct TileSums {
  __m256 acc[P][G];

  // Every pixel's sums start at the bias of the tile's channels.
  __attribute__((target("avx2,fma"), always_inline)) void start(const float* bias) {
#pragma GCC unroll 8
    for (std::size_t p = 0; p < P; ++p)
#pragma GCC unroll 2
      for (std::size_t g = 0; g < G; ++g) acc[p][g] = _mm256_loadu_ps(bias + 8 * g);
  }
  // One input channel: the G weight vectors at w loaded once, pixel p's input
  // at in[p x in_step] broadcast once, one fused multiply-add on each sum.
  __attribute__((target("avx2,fma"), always_inline)) void step(const float* w, const float* in, std::size_t in_step) {
    __m256 wv[G];
#pragma GCC unroll 2
    for (std::size_t g = 0; g < G; ++g) wv[g] = _mm256_loadu_ps(w + 8 * g);
#pragma GCC unroll 8
    for (std::size_t p = 0; p < P; ++p) {
      const __m256 v = _mm256_set1_ps(in[p * in_step]);
#pragma GCC unroll 2
      for (std::size_t g = 0; g < G; ++g) acc[p][g] = _mm256_fmadd_ps(v, wv[g], acc[p][g]);
    }
  }
  // Pixel p's sums, activated, at out + p x out_step.
  __attribute__((target("avx2,fma"), always_inline)) void store(Act act, float* out, std::size_t out_step) const {
#pragma GCC unroll 8
    for (std::size_t p = 0; p < P; ++p)
#pragma GCC unroll 2
      for (std::size_t g = 0; g < G; ++g) _mm256_storeu_ps(out + p * out_step + 8 * g, activate_before_store(act, acc[p][g]));
  }
};

}  // namespace tinynet::kernels
