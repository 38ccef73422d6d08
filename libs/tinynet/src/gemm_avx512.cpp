// The pointwise convolution sixteen channels to a register: tiles of 8
// pixels x 32 output channels (16 accumulators), and the 8 to
// 24 channels left in one or two registers. Each weight vector loaded
// serves 8 pixels. Every output is its bias plus one fused multiply-add per
// input channel in channel order, as on the AVX2 path, so the bits are the
// same.
#include <algorithm>
#include <array>
#include <utility>

#include "avx2.hpp"
#include "avx512.hpp"
#include "paths.hpp"

namespace tinynet::kernels::gemm::avx512 {

namespace {

constexpr std::size_t kPixels = 8;  // pixels per tile
constexpr std::size_t kLanes = 16;   // output channels per register

// Pixels [p0, p0 + P), output channels [group, group + 16 G), of which the
// last register takes only the lanes in `last`. Whole tiles (every lane used)
// load and store without masks, which keeps the mask out of the inner loop.
template <std::size_t P, std::size_t G, bool Whole>
TINYNET_AVX512 void tile(const float* x, std::size_t cin, const float* weights, const float* bias, std::size_t cout,
                         Act act, std::size_t p0, std::size_t group, __mmask16 last, float* y) {
  // Every loop over the tile is unrolled, so that the accumulators stay in
  // registers (GCC otherwise keeps a copy of them in memory).
  __mmask16 lanes[G];
#pragma GCC unroll 4
  for (std::size_t g = 0; g < G; ++g) lanes[g] = g + 1 == G ? last : __mmask16(0xFFFF);
  __m512 acc[P][G];
#pragma GCC unroll 4
  for (std::size_t g = 0; g < G; ++g) {
    const __m512 b = load_lanes<Whole>(lanes[g], bias + group + g * kLanes);
#pragma GCC unroll 16
    for (std::size_t p = 0; p < P; ++p) acc[p][g] = b;
  }
  const float* in = x + p0 * cin;
  for (std::size_t ci = 0; ci < cin; ++ci) {
    __m512 w[G];
#pragma GCC unroll 4
    for (std::size_t g = 0; g < G; ++g)
      w[g] = load_lanes<Whole>(lanes[g], weights + ci * cout + group + g * kLanes);
#pragma GCC unroll 16
    for (std::size_t p = 0; p < P; ++p) {
      const __m512 v = _mm512_set1_ps(in[p * cin + ci]);
#pragma GCC unroll 4
      for (std::size_t g = 0; g < G; ++g) acc[p][g] = _mm512_fmadd_ps(v, w[g], acc[p][g]);
    }
  }
#pragma GCC unroll 16
  for (std::size_t p = 0; p < P; ++p)
#pragma GCC unroll 4
    for (std::size_t g = 0; g < G; ++g)
      store_lanes<Whole>(lanes[g], y + (p0 + p) * cout + group + g * kLanes, activate_before_store(act, acc[p][g]));
}

using Tile = void (*)(const float*, std::size_t, const float*, const float*, std::size_t, Act, std::size_t,
                      std::size_t, __mmask16, float*);

// tiles<G>[P - 1] is the tile of P pixels, for the pixels left after the whole tiles.
template <std::size_t G, bool Whole, std::size_t... P>
constexpr std::array<Tile, sizeof...(P)> tile_table(std::index_sequence<P...>) {
  return {&tile<P + 1, G, Whole>...};
}
template <std::size_t G, bool Whole = false>
constexpr auto tiles = tile_table<G, Whole>(std::make_index_sequence<kPixels>{});

// Pixels [p0, p0 + count), output channels [group, group + 32) or the 8, 16
// or 24 left there, in one register or two, the last masked where it is half
// used.
TINYNET_AVX512 void slab(const float* x, std::size_t cin, const float* weights, const float* bias, std::size_t cout,
                         Act act, std::size_t p0, std::size_t count, std::size_t group, float* y) {
  const std::size_t left = cout - group;
  if (left >= 2 * kLanes)
    tiles<2, true>[count - 1](x, cin, weights, bias, cout, act, p0, group, 0xFFFF, y);
  else if (left > kLanes)
    tiles<2>[count - 1](x, cin, weights, bias, cout, act, p0, group, 0x00FF, y);
  else if (left == kLanes)
    tiles<1, true>[count - 1](x, cin, weights, bias, cout, act, p0, group, 0xFFFF, y);
  else
    tiles<1>[count - 1](x, cin, weights, bias, cout, act, p0, group, 0x00FF, y);
}

}  // namespace

bool runs() { return runs_avx512(); }

TINYNET_AVX512 void pointwise(std::span<const float> x, std::size_t cin, std::span<const float> weights,
                              std::span<const float> bias, std::size_t cout, Act act, std::span<float> y) {
  const std::size_t n = x.size() / cin;
  const auto each = [&](std::size_t p, std::size_t group) {
    slab(x.data(), cin, weights.data(), bias.data(), cout, act, p, std::min(kPixels, n - p), group, y.data());
  };
  each_pointwise_tile(n, cout, kPixels, 2 * kLanes, each);
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::gemm::avx512
