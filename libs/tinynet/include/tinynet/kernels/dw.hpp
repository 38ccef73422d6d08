#pragma once
// Depthwise k x k convolution (each channel filtered on its own) over a range
// of output rows, so that one layer can be split between threads: a row's
// values do not depend on the range it was computed in.
#include <cstddef>
#include <span>

#include "tinynet/kernels/isa.hpp"

namespace tinynet::kernels::dw {

// The geometry of one depthwise layer.
struct Geom {
  std::size_t h = 0;  // input height
  std::size_t w = 0;  // input width
  std::size_t c = 0;  // channels
  std::size_t k = 0;  // square kernel size
  std::size_t stride = 1;
};

// Computes output rows row0 up to row0 + y.size() / (c x ow) into y.
// weights: [k][k][c]; bias: c. Accumulates from the bias over kernel rows,
// then kernel columns; the AVX2 path (isa Avx2 and c a multiple of 8) fuses
// each tap's multiply-add.
void depthwise_rows(Isa isa, const Geom& geom, std::span<const float> x, std::span<const float> weights,
                    std::span<const float> bias, Act act, std::size_t row0, std::span<float> y);

}  // namespace tinynet::kernels::dw
