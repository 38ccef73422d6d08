// The AVX2 path of the full convolution: 8 output channels per accumulator.
#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::conv {

TINYNET_AVX2 void conv_avx2(const ConvShape& s, std::span<const float> x, std::span<const float> weights,
                            std::span<const float> bias, Act act, std::span<float> y) {
  for (std::size_t i = 0; i < s.rows.out; ++i) {
    const TapRange kr = taps(i, s.stride, s.rows.lead, s.k, s.h);
    for (std::size_t j = 0; j < s.cols.out; ++j) {
      const TapRange kc = taps(j, s.stride, s.cols.lead, s.k, s.w);
      float* out = &y[(i * s.cols.out + j) * s.cout];
      for (std::size_t group = 0; group < s.cout; group += 8) {
        __m256 acc = _mm256_loadu_ps(&bias[group]);
        for (std::size_t r = kr.first; r < kr.end; ++r)
          for (std::size_t c = kc.first; c < kc.end; ++c) {
            const float* in = &x[((i * s.stride + r - s.rows.lead) * s.w + j * s.stride + c - s.cols.lead) * s.cin];
            const float* wts = &weights[(r * s.k + c) * s.cin * s.cout + group];
            for (std::size_t ci = 0; ci < s.cin; ++ci)
              acc = _mm256_fmadd_ps(_mm256_set1_ps(in[ci]), _mm256_loadu_ps(wts + ci * s.cout), acc);
          }
        _mm256_storeu_ps(out + group, activate_before_store(act, acc));
      }
    }
  }
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::conv
