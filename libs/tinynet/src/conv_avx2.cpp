// The AVX2 path of the full convolution: 8 output channels per accumulator.
#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::conv {

TINYNET_AVX2 void conv_avx2(const Sliding& s, std::size_t cin, std::size_t cout, std::span<const float> x,
                            std::span<const float> weights, std::span<const float> bias, Act act,
                            std::span<float> y) {
  each_window(s, 0, s.rows.out, [&](std::size_t p, const Window& win) TINYNET_AVX2 {
    for (std::size_t group = 0; group < cout; group += 8) {
      __m256 acc = _mm256_loadu_ps(&bias[group]);
      for (std::size_t r = win.kr_first; r < win.kr_end; ++r)
        for (std::size_t c = win.kc_first; c < win.kc_end; ++c) {
          const float* in = &x[win.pixel(r, c, s.w) * cin];
          const float* wts = &weights[(r * s.k + c) * cin * cout + group];
          for (std::size_t ci = 0; ci < cin; ++ci)
            acc = _mm256_fmadd_ps(_mm256_set1_ps(in[ci]), _mm256_loadu_ps(wts + ci * cout), acc);
        }
      _mm256_storeu_ps(&y[p * cout + group], activate_before_store(act, acc));
    }
  });
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::conv
