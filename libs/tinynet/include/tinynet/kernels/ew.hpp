#pragma once
// The element-wise operations between the convolution layers, over float
// buffers in height x width x channels order. Both paths do the same
// operations in the same grouping and never fuse a multiply with an add, so
// Scalar and Avx2 give the same bits; Avx2 runs for any length.
//
// "Whole pixels" of a buffer with c channels are the first floor(length / c);
// values after the last whole pixel are ignored on input and left unwritten on
// output. A buffer of the wrong length is a programming error and panics.
#include <cstddef>
#include <span>

#include "tinynet/kernels/isa.hpp"

namespace tinynet::kernels::ew {

// y[i] = a[i] + b[i]; a and b as long as y.
void add(Isa isa, std::span<const float> a, std::span<const float> b, std::span<float> y);

// The mean of each of the c = y.size() channels over x's whole pixels: summed
// in pixel order, then divided by the pixel count. x holds at least one pixel.
void mean(Isa isa, std::span<const float> x, std::span<float> y);

// y[p][ch] = x[p][ch] x s[ch] with c = s.size(); x as long as y.
void mul_ch(Isa isa, std::span<const float> x, std::span<const float> s, std::span<float> y);

// y[p][ch] = skip[p][ch] x s[ch] + u[p][ch], the product rounded before the
// sum, with c = s.size(); skip and u as long as y.
void scale_add(Isa isa, std::span<const float> skip, std::span<const float> s, std::span<const float> u,
               std::span<float> y);

// Bilinear upsampling of the h x w x c image x to 2h x 2w x c, with half-pixel
// centres and edges clamped.
void resize2(Isa isa, std::span<const float> x, std::size_t h, std::size_t w, std::size_t c, std::span<float> y);

}  // namespace tinynet::kernels::ew
