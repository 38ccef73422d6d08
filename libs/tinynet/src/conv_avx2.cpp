// The AVX2 path of the full convolution: 8 output channels per register, up
// to 6 output pixels of a row side by side by 16 channels (12 accumulators):
// each weight vector loaded serves all of the tile's pixels, and each
// pixel's input two weight vectors. Neighbouring pixels whose windows cut the
// same taps (all of them but the edges) share a tile. Every output is still
// its bias plus one fused multiply-add per tap in tap order, so the tiling
// changes no bit. The 2 x 2 transposed convolution's form below multiplies,
// then adds, as its portable loop does.
#include <algorithm>
#include <array>
#include <utility>

#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::conv {

namespace {

constexpr std::size_t kPixels = 6;  // pixels per tile
constexpr std::size_t kLanes = 8;   // output channels per register

// Output channels [group, group + 8 G) of P neighbouring pixels.
template <std::size_t P, std::size_t G>
TINYNET_AVX2 void tile(const Sliding& s, std::size_t cin, std::size_t cout, const float* x, const float* weights,
                       const float* bias, Act act, const TapRun& run, std::size_t group, float* y) {
  TileSums<P, G> sums;
  sums.start(bias + group);
  const Window& win = run.win;
  for (std::size_t r = win.kr_first; r < win.kr_end; ++r)
    for (std::size_t c = win.kc_first; c < win.kc_end; ++c) {
      const float* in = x + win.pixel(r, c, s.w) * cin;
      const float* wts = weights + (r * s.k + c) * cin * cout + group;
      for (std::size_t ci = 0; ci < cin; ++ci) sums.step(wts + ci * cout, in + ci, run.in_step);
    }
  sums.store(act, y + run.first_pixel * cout + group, cout);
}

using Tile = void (*)(const Sliding&, std::size_t, std::size_t, const float*, const float*, const float*, Act,
                      const TapRun&, std::size_t, float*);

// tiles<G>[P - 1] is the tile of P pixels.
template <std::size_t G, std::size_t... P>
constexpr std::array<Tile, sizeof...(P)> tile_table(std::index_sequence<P...>) {
  return {&tile<P + 1, G>...};
}
template <std::size_t G>
constexpr auto tiles = tile_table<G>(std::make_index_sequence<kPixels>{});

}  // namespace

TINYNET_AVX2 void conv_avx2(const Sliding& s, std::size_t cin, std::size_t cout, std::span<const float> x,
                            std::span<const float> weights, std::span<const float> bias, Act act,
                            std::span<float> y) {
  each_tap_run(s, cin, kPixels, [&](const TapRun& run, std::size_t count) {
    // 16 channels a tile, the 8 left (cout is a multiple of 8) in one register.
    for (std::size_t group = 0; group < cout; group += 2 * kLanes)
      (cout - group >= 2 * kLanes ? tiles<2> : tiles<1>)[count - 1](s, cin, cout, x.data(), weights.data(),
                                                                    bias.data(), act, run, group, y.data());
  });
  activate_all(after_store(act), y);
}

// Eight input pixels of a row at a time, one lane each: every input channel
// gathered across them, multiplied by each of the four taps' weights, then
// added, as the portable loop rounds; the activation on each value after.
TINYNET_AVX2 void transpose2x2_avx2(std::span<const float> x, std::size_t h, std::size_t w, std::size_t cin,
                                    std::span<const float> weights, float bias, Act act, std::span<float> y) {
  constexpr std::size_t kTaps = 4;
  const __m256i lanes =
      _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(cin)));
  alignas(32) float sums[kTaps][kLanes];
  for (std::size_t r = 0; r < h; ++r)
    for (std::size_t col = 0; col < w; col += kLanes) {
      const std::size_t count = std::min(kLanes, w - col);
      // Lane q takes part where q < count: the gather reads nothing for the others.
      const __m256 used = _mm256_castsi256_ps(
          _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
      const float* in = x.data() + (r * w + col) * cin;
      __m256 acc[kTaps];
      for (std::size_t d = 0; d < kTaps; ++d) acc[d] = _mm256_set1_ps(bias);
      for (std::size_t ci = 0; ci < cin; ++ci) {
        const __m256 v = _mm256_mask_i32gather_ps(_mm256_setzero_ps(), in + ci, lanes, used, 4);
        for (std::size_t d = 0; d < kTaps; ++d)
          acc[d] = _mm256_add_ps(acc[d], _mm256_mul_ps(v, _mm256_set1_ps(weights[d * cin + ci])));
      }
      for (std::size_t d = 0; d < kTaps; ++d) _mm256_store_ps(sums[d], acc[d]);
      for (std::size_t d = 0; d < kTaps; ++d) {
        float* out = y.data() + (2 * r + d / 2) * 2 * w + 2 * col + d % 2;
        for (std::size_t q = 0; q < count; ++q) out[2 * q] = activate(act, sums[d][q]);
      }
    }
}

}  // namespace tinynet::kernels::conv
