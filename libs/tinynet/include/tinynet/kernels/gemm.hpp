#pragma once
// Pointwise (1 x 1) convolution as a matrix product: the hot kernel of the
// nets.
#include <cstddef>
#include <span>

#include "tinynet/kernels/isa.hpp"

namespace tinynet::kernels::gemm {

// y[p][co] = act(bias[co] + sum over ci ascending of x[p][ci] x weights[ci][co])
// for n = x.size() / cin pixels. The pixel count is free, so callers may split
// the pixels between threads. The AVX2 path (isa Avx2 and cout a multiple of 8)
// works on register tiles of several pixels by 8 to 32 channels (sixteen lanes
// to a register where the processor has AVX-512, with the same bits) and fuses
// each multiply-add.
void pointwise(Isa isa, std::span<const float> x, std::size_t cin, std::span<const float> weights,
               std::span<const float> bias, std::size_t cout, Act act, std::span<float> y);

}  // namespace tinynet::kernels::gemm
