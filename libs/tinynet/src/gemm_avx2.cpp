// The AVX2 pointwise convolution in register tiles of 6 pixels x 16 output
// channels (6 x 8 where 16 do not fit, and the 1 to 5 pixels left after the
// whole tiles in one tile of their own): each weight vector loaded serves 6
// pixels and each pixel's input serves two weight vectors, with 12
// accumulators in flight; the channels outer where there are fewer pixels
// than output channels, as on the sixteen-lane form. Every output is its
// bias plus one fused multiply-add per input channel in channel order, on
// every path here, so the tiling changes no bit.
#include <algorithm>
#include <array>
#include <utility>

#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::gemm::avx2 {

namespace {

constexpr std::size_t kPixels = 6;  // pixels per tile
constexpr std::size_t kLanes = 8;   // output channels per vector

// Pixels [p0, p0 + P), output channels [group, group + 8 G).
template <std::size_t P, std::size_t G>
TINYNET_AVX2 void tile(const float* x, std::size_t cin, const float* weights, const float* bias, std::size_t cout,
                       Act act, std::size_t p0, std::size_t group, float* y) {
  TileSums<P, G> sums;
  sums.start(bias + group);
  const float* in = x + p0 * cin;
  for (std::size_t ci = 0; ci < cin; ++ci) sums.step(weights + ci * cout + group, in + ci, cin);
  sums.store(act, y + p0 * cout + group, cout);
}

using Tile = void (*)(const float*, std::size_t, const float*, const float*, std::size_t, Act, std::size_t,
                      std::size_t, float*);

// tiles<G>[P - 1] is the tile of P pixels, for the pixels left after the whole tiles.
template <std::size_t G, std::size_t... P>
constexpr std::array<Tile, sizeof...(P)> tile_table(std::index_sequence<P...>) {
  return {&tile<P + 1, G>...};
}
template <std::size_t G>
constexpr auto tiles = tile_table<G>(std::make_index_sequence<kPixels>{});

}  // namespace

TINYNET_AVX2 void pointwise(std::span<const float> x, std::size_t cin, std::span<const float> weights,
                            std::span<const float> bias, std::size_t cout, Act act, std::span<float> y) {
  const std::size_t n = x.size() / cin;
  // Pixels [p, p + 6) or those left, output channels [group, group + 16) or the 8 left.
  const auto each = [&](std::size_t p, std::size_t group) {
    const auto& table = cout - group >= 2 * kLanes ? tiles<2> : tiles<1>;
    table[std::min(kPixels, n - p) - 1](x.data(), cin, weights.data(), bias.data(), cout, act, p, group, y.data());
  };
  each_pointwise_tile(n, cout, kPixels, 2 * kLanes, each);
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::gemm::avx2
