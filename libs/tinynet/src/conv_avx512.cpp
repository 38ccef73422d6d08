// The full convolution sixteen output channels to a register, 8 output
// pixels of a row side by side: each weight vector loaded serves all 8, where
// the AVX2 path loads it again for every pixel. Neighbouring pixels whose
// windows cut the same taps (all of them but the edges) share a tile. Every
// output is its bias plus one fused multiply-add per tap in tap order, as on
// the AVX2 path, so the bits are the same. The 2 x 2 transposed convolution's
// form below multiplies, then adds, as its portable loop does.
#include <algorithm>
#include <array>
#include <utility>

#include "avx2.hpp"
#include "avx512.hpp"
#include "paths.hpp"

namespace tinynet::kernels::conv::avx512 {

namespace {

constexpr std::size_t kPixels = 8;  // pixels per tile
constexpr std::size_t kLanes = 16;  // output channels per register

// Output channels [group, group + 16 G) of P neighbouring pixels, of which the
// last register takes only the lanes in `last`; whole tiles (every lane used)
// without masks.
template <std::size_t P, std::size_t G, bool Whole>
TINYNET_AVX512 void tile(const Sliding& s, std::size_t cin, std::size_t cout, const float* x, const float* weights,
                         const float* bias, Act act, const TapRun& run, std::size_t group, __mmask16 last, float* y) {
  __mmask16 lanes[G];
#pragma GCC unroll 2
  for (std::size_t g = 0; g < G; ++g) lanes[g] = g + 1 == G ? last : __mmask16(0xFFFF);
  __m512 acc[P][G];
#pragma GCC unroll 2
  for (std::size_t g = 0; g < G; ++g) {
    const __m512 b = load_lanes<Whole>(lanes[g], bias + group + g * kLanes);
#pragma GCC unroll 8
    for (std::size_t p = 0; p < P; ++p) acc[p][g] = b;
  }
  const Window& win = run.win;
  for (std::size_t r = win.kr_first; r < win.kr_end; ++r)
    for (std::size_t c = win.kc_first; c < win.kc_end; ++c) {
      const float* in = x + win.pixel(r, c, s.w) * cin;
      const float* wts = weights + (r * s.k + c) * cin * cout + group;
      for (std::size_t ci = 0; ci < cin; ++ci) {
        __m512 w[G];
#pragma GCC unroll 2
        for (std::size_t g = 0; g < G; ++g) w[g] = load_lanes<Whole>(lanes[g], wts + ci * cout + g * kLanes);
#pragma GCC unroll 8
        for (std::size_t p = 0; p < P; ++p) {
          const __m512 v = _mm512_set1_ps(in[p * run.in_step + ci]);
#pragma GCC unroll 2
          for (std::size_t g = 0; g < G; ++g) acc[p][g] = _mm512_fmadd_ps(v, w[g], acc[p][g]);
        }
      }
    }
#pragma GCC unroll 8
  for (std::size_t p = 0; p < P; ++p)
#pragma GCC unroll 2
    for (std::size_t g = 0; g < G; ++g)
      store_lanes<Whole>(lanes[g], y + (run.first_pixel + p) * cout + group + g * kLanes,
                   activate_before_store(act, acc[p][g]));
}

using Tile = void (*)(const Sliding&, std::size_t, std::size_t, const float*, const float*, const float*, Act,
                      const TapRun&, std::size_t, __mmask16, float*);

// tiles<G>[P - 1] is the tile of P pixels.
template <std::size_t G, bool Whole, std::size_t... P>
constexpr std::array<Tile, sizeof...(P)> tile_table(std::index_sequence<P...>) {
  return {&tile<P + 1, G, Whole>...};
}
template <std::size_t G, bool Whole>
constexpr auto tiles = tile_table<G, Whole>(std::make_index_sequence<kPixels>{});

// Every output channel of `count` neighbouring pixels: 32 channels a tile,
// the 8, 16 or 24 left in one register or two, the last masked where half used.
TINYNET_AVX512 void pixels(const Sliding& s, std::size_t cin, std::size_t cout, std::span<const float> x,
                           std::span<const float> weights, std::span<const float> bias, Act act, const TapRun& run,
                           std::size_t count, std::span<float> y) {
  for (std::size_t group = 0; group < cout; group += 2 * kLanes) {
    const std::size_t left = cout - group;
    const auto& table = left >= 2 * kLanes ? tiles<2, true>
                        : left > kLanes    ? tiles<2, false>
                        : left == kLanes   ? tiles<1, true>
                                           : tiles<1, false>;
    const __mmask16 last = left >= 2 * kLanes || left == kLanes ? 0xFFFF : 0x00FF;
    table[count - 1](s, cin, cout, x.data(), weights.data(), bias.data(), act, run, group, last, y.data());
  }
}

}  // namespace

TINYNET_AVX512 void conv(const Sliding& s, std::size_t cin, std::size_t cout, std::span<const float> x,
                         std::span<const float> weights, std::span<const float> bias, Act act, std::span<float> y) {
  each_tap_run(s, cin, kPixels, [&](const TapRun& run, std::size_t count) {
    pixels(s, cin, cout, x, weights, bias, act, run, count, y);
  });
  activate_all(after_store(act), y);
}

// Sixteen input pixels of a row at a time, one lane each: every input channel
// gathered across them, multiplied by each of the four taps' weights, then
// added, as the portable loop rounds; the activation on each value after.
TINYNET_AVX512 void transpose2x2(std::span<const float> x, std::size_t h, std::size_t w, std::size_t cin,
                                 std::span<const float> weights, float bias, Act act, std::span<float> y) {
  constexpr std::size_t kTaps = 4;
  const __m512i lanes = _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                           _mm512_set1_epi32(static_cast<int>(cin)));
  alignas(64) float sums[kTaps][kLanes];
  for (std::size_t r = 0; r < h; ++r)
    for (std::size_t col = 0; col < w; col += kLanes) {
      const std::size_t count = std::min(kLanes, w - col);
      const __mmask16 m = static_cast<__mmask16>((1u << count) - 1);
      const float* in = x.data() + (r * w + col) * cin;
      __m512 acc[kTaps];
      for (std::size_t d = 0; d < kTaps; ++d) acc[d] = _mm512_set1_ps(bias);
      for (std::size_t ci = 0; ci < cin; ++ci) {
        const __m512 v = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), m, lanes, in + ci, 4);
        for (std::size_t d = 0; d < kTaps; ++d)
          acc[d] = _mm512_add_ps(acc[d], _mm512_mul_ps(v, _mm512_set1_ps(weights[d * cin + ci])));
      }
      for (std::size_t d = 0; d < kTaps; ++d) _mm512_store_ps(sums[d], acc[d]);
      for (std::size_t d = 0; d < kTaps; ++d) {
        float* out = y.data() + (2 * r + d / 2) * 2 * w + 2 * col + d % 2;
        for (std::size_t q = 0; q < count; ++q) out[2 * q] = activate(act, sums[d][q]);
      }
    }
}

}  // namespace tinynet::kernels::conv::avx512
