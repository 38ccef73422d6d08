#pragma once
// Full k x k convolution and the 2 x 2 transposed convolution.
//
// Tensors are float buffers in height x width x channels order. Every output
// value is one accumulator that starts at the bias and adds the tap products
// in order (kernel row, kernel column, input channel): the portable path
// rounds each product and each sum, the AVX2 path fuses one multiply-add per
// tap. A buffer of the wrong length is a programming error and panics.
#include <cstddef>
#include <span>

#include "tinynet/kernels/isa.hpp"

namespace tinynet::kernels::conv {

// weights: [k][k][cin][cout]; bias: cout; y: oh x ow x cout by the SAME rule.
// The AVX2 path runs when isa is Avx2 and cout is a multiple of 8.
void conv(Isa isa, std::span<const float> x, std::size_t h, std::size_t w, std::size_t cin, std::size_t k,
          std::size_t stride, std::span<const float> weights, std::span<const float> bias, std::size_t cout, Act act,
          std::span<float> y);

// Stride 2, from cin channels to one: y is 2h x 2w, weights [2][2][cin], one
// bias. One path: multiply, then add.
void transpose2x2(std::span<const float> x, std::size_t h, std::size_t w, std::size_t cin,
                  std::span<const float> weights, float bias, Act act, std::span<float> y);

}  // namespace tinynet::kernels::conv
