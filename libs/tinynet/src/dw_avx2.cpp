// The AVX2 path of the depthwise convolution: 8 channels per accumulator.
#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::dw {

TINYNET_AVX2 void avx2(const Geom& g, SamePad rows, SamePad cols, std::span<const float> x,
                       std::span<const float> weights, std::span<const float> bias, Act act, std::size_t row0,
                       std::span<float> y) {
  const std::size_t end = row0 + y.size() / (g.c * cols.out);
  for (std::size_t i = row0; i < end; ++i) {
    const TapRange kr = taps(i, g.stride, rows.lead, g.k, g.h);
    for (std::size_t j = 0; j < cols.out; ++j) {
      const TapRange kc = taps(j, g.stride, cols.lead, g.k, g.w);
      float* out = &y[((i - row0) * cols.out + j) * g.c];
      for (std::size_t group = 0; group < g.c; group += 8) {
        __m256 acc = _mm256_loadu_ps(&bias[group]);
        for (std::size_t r = kr.first; r < kr.end; ++r)
          for (std::size_t c = kc.first; c < kc.end; ++c) {
            const std::size_t in = ((i * g.stride + r - rows.lead) * g.w + j * g.stride + c - cols.lead) * g.c;
            acc = _mm256_fmadd_ps(_mm256_loadu_ps(&weights[(r * g.k + c) * g.c + group]),
                                  _mm256_loadu_ps(&x[in + group]), acc);
          }
        _mm256_storeu_ps(out + group, activate_before_store(act, acc));
      }
    }
  }
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::dw
