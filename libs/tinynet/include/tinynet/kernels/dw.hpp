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

// As depthwise_rows, with x holding only input rows [x_row0, x_row0 + x.size()
// / (w x c)): at least those that the windows of the output rows read
// (`input_rows`). Lets a caller keep a few rows of a layer's input at a time.
void depthwise_band(Isa isa, const Geom& geom, std::span<const float> x, std::size_t x_row0,
                    std::span<const float> weights, std::span<const float> bias, Act act, std::size_t row0,
                    std::span<float> y);

// The input rows [first, end) that output rows [row_begin, row_end) read.
struct Rows {
  std::size_t first = 0, end = 0;
};
Rows input_rows(const Geom& geom, std::size_t row_begin, std::size_t row_end);

}  // namespace tinynet::kernels::dw
