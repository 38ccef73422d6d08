#pragma once
// What the AVX-512 forms share. They run only where the processor has
// AVX-512 (`runs_avx512`): in place of the AVX2 path where that was chosen,
// with its bits (every output the same chain of fused multiply-adds, only
// sixteen lanes wide), and in place of the one path of a step that fuses
// nothing (the transposed convolution, the pose decoder's cell search), with
// that path's bits.
#include <immintrin.h>

#include "base/cpu_features.hpp"
#include "tinynet/kernels/isa.hpp"

#define TINYNET_AVX512 __attribute__((target("avx2,fma,avx512f")))

namespace tinynet::kernels {

// The AVX-512 forms may run: the processor has AVX-512 and the operating
// system saves its registers.
inline bool runs_avx512() { return base::cpu_features().avx512_vbmi; }

// `activate_before_store` sixteen lanes wide, with the same comparisons.
TINYNET_AVX512 inline __m512 activate_before_store(Act act, __m512 v) {
  const __m512 zero = _mm512_setzero_ps(), six = _mm512_set1_ps(6.0f);
  switch (act) {
    case Act::Relu: return _mm512_max_ps(v, zero);
    case Act::Relu6: return _mm512_min_ps(_mm512_max_ps(v, zero), six);
    case Act::HardSwish: {
      const __m512 gate = _mm512_min_ps(_mm512_max_ps(_mm512_add_ps(v, _mm512_set1_ps(3.0f)), zero), six);
      return _mm512_div_ps(_mm512_mul_ps(v, gate), six);
    }
    case Act::None:
    case Act::Sigmoid: return v;
  }
  return v;
}

// A register's lanes from memory and back: all sixteen where Whole, else only
// those in `lanes` (reading and writing nothing past them).
template <bool Whole>
TINYNET_AVX512 inline __m512 load_lanes(__mmask16 lanes, const float* p) {
  return Whole ? _mm512_loadu_ps(p) : _mm512_maskz_loadu_ps(lanes, p);
}
template <bool Whole>
TINYNET_AVX512 inline void store_lanes(__mmask16 lanes, float* p, __m512 v) {
  if (Whole)
    _mm512_storeu_ps(p, v);
  else
    _mm512_mask_storeu_ps(p, lanes, v);
}

}  // namespace tinynet::kernels
