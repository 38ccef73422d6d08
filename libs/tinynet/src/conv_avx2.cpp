// The AVX2 path of the full convolution: 8 output channels per accumulator,
// up to four accumulators of one pixel filled side by side, so that their
// chains of multiply-adds overlap instead of waiting on each other. Every
// output is still its bias plus one fused multiply-add per tap in tap order.
#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::conv {

namespace {

constexpr std::size_t kGroups = 4;  // accumulators in flight

// Output channels [group, group + 8 G) of one pixel.
template <std::size_t G>
TINYNET_AVX2 void channels(const Sliding& s, std::size_t cin, std::size_t cout, const float* x, const float* weights,
                           const float* bias, Act act, const Window& win, std::size_t group, float* out) {
  __m256 acc[G];
  for (std::size_t g = 0; g < G; ++g) acc[g] = _mm256_loadu_ps(bias + group + 8 * g);
  for (std::size_t r = win.kr_first; r < win.kr_end; ++r)
    for (std::size_t c = win.kc_first; c < win.kc_end; ++c) {
      const float* in = x + win.pixel(r, c, s.w) * cin;
      const float* wts = weights + (r * s.k + c) * cin * cout + group;
      for (std::size_t ci = 0; ci < cin; ++ci) {
        const __m256 v = _mm256_set1_ps(in[ci]);
        for (std::size_t g = 0; g < G; ++g) acc[g] = _mm256_fmadd_ps(v, _mm256_loadu_ps(wts + ci * cout + 8 * g), acc[g]);
      }
    }
  for (std::size_t g = 0; g < G; ++g) _mm256_storeu_ps(out + group + 8 * g, activate_before_store(act, acc[g]));
}

}  // namespace

TINYNET_AVX2 void conv_avx2(const Sliding& s, std::size_t cin, std::size_t cout, std::span<const float> x,
                            std::span<const float> weights, std::span<const float> bias, Act act,
                            std::span<float> y) {
  each_window(s, 0, s.rows.out, [&](std::size_t p, const Window& win) TINYNET_AVX2 {
    float* out = &y[p * cout];
    std::size_t group = 0;
    for (; group + 8 * kGroups <= cout; group += 8 * kGroups)
      channels<kGroups>(s, cin, cout, x.data(), weights.data(), bias.data(), act, win, group, out);
    switch ((cout - group) / 8) {
      case 3: channels<3>(s, cin, cout, x.data(), weights.data(), bias.data(), act, win, group, out); break;
      case 2: channels<2>(s, cin, cout, x.data(), weights.data(), bias.data(), act, win, group, out); break;
      case 1: channels<1>(s, cin, cout, x.data(), weights.data(), bias.data(), act, win, group, out); break;
      default: break;
    }
  });
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::conv
