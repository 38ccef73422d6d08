// The AVX2 path of the depthwise convolution: 8 channels per accumulator.
#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::dw {

TINYNET_AVX2 void avx2(const Sliding& s, std::size_t c, std::span<const float> x, std::span<const float> weights,
                       std::span<const float> bias, Act act, std::size_t row0, std::span<float> y) {
  each_window(s, row0, row0 + y.size() / (c * s.cols.out), [&](std::size_t p, const Window& win) TINYNET_AVX2 {
    for (std::size_t group = 0; group < c; group += 8) {
      __m256 acc = _mm256_loadu_ps(&bias[group]);
      for (std::size_t r = win.kr_first; r < win.kr_end; ++r)
        for (std::size_t kc = win.kc_first; kc < win.kc_end; ++kc)
          acc = _mm256_fmadd_ps(_mm256_loadu_ps(&weights[(r * s.k + kc) * c + group]),
                                _mm256_loadu_ps(&x[win.pixel(r, kc, s.w) * c + group]), acc);
      _mm256_storeu_ps(&y[p * c + group], activate_before_store(act, acc));
    }
  });
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::dw
