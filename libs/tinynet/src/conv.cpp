/*
 * Checks the buffer lengths of the full and the 2 x 2 transposed convolution, then passes the work
 * to a scalar or vector form. The scalar loops here also set the order in which taps are added,
 * which the vector forms follow.
 */
#include "tinynet/kernels/conv.hpp"

#include <algorithm>

#include "checks.hpp"
#include "paths.hpp"

namespace tinynet::kernels::conv {

void conv(Isa isa, std::span<const float> x, std::size_t h, std::size_t w, std::size_t cin, std::size_t k,
          std::size_t stride, std::span<const float> weights, std::span<const float> bias, std::size_t cout, Act act,
          std::span<float> y) {
  require(stride >= 1, "assertion failed: stride >= 1");
  const Sliding s = Sliding::make(h, w, k, stride);
  require_len("length of x", x.size(), h * w * cin);
  require_len("length of weights", weights.size(), cin * cout * k * k);
  require_len("length of bias", bias.size(), cout);
  require_len("length of y", y.size(), cout * s.rows.out * s.cols.out);
  // The vector forms work on groups of 8 output channels, so 12 channels take the scalar loop. The
  // AVX-512 form is considered only where the caller asked for Avx2: the scalar loop is written as
  // a multiply and an add, which can round differently from a fused step.
  if (isa == Isa::Avx2 && cout % 8 == 0)
    (gemm::avx512::runs() ? avx512::conv : conv_avx2)(s, cin, cout, x, weights, bias, act, y);
  else
    conv_scalar(s, cin, cout, x, weights, bias, act, y);
}

void conv_scalar(const Sliding& s, std::size_t cin, std::size_t cout, std::span<const float> x,
                 std::span<const float> weights, std::span<const float> bias, Act act, std::span<float> y) {
  each_window(s, 0, s.rows.out, [&](std::size_t p, const Window& win) {
    float* out = &y[p * cout];
    std::copy(bias.begin(), bias.end(), out);
    // The window holds only taps that fall inside the input, so taps past an edge add nothing, as
    // if the input were padded with zeros.
    for (std::size_t r = win.kr_first; r < win.kr_end; ++r)
      for (std::size_t c = win.kc_first; c < win.kc_end; ++c) {
        const float* in = &x[win.pixel(r, c, s.w) * cin];
        // Weights lie by kernel row, kernel column, input channel, output channel. With k = 3, cin
        // = 2 and cout = 8, tap (1, 2) starts at (1 * 3 + 2) * 16 = 80.
        const float* row = &weights[(r * s.k + c) * cin * cout];
        for (std::size_t ci = 0; ci < cin; ++ci, row += cout)
          for (std::size_t co = 0; co < cout; ++co) out[co] += in[ci] * row[co];
      }
    activate_all(act, {out, cout});
  });
}

// There is no `isa` argument, so the processor alone decides the form. The output has a single
// channel, twice the height and twice the width.
void transpose2x2(std::span<const float> x, std::size_t h, std::size_t w, std::size_t cin,
                  std::span<const float> weights, float bias, Act act, std::span<float> y) {
  require_len("length of x", x.size(), h * w * cin);
  require_len("length of weights", weights.size(), 4 * cin);
  require_len("length of y", y.size(), 4 * h * w);
  // Multiplies and adds only, so the vector forms give these bits on any path.
  const auto form = gemm::avx512::runs()           ? avx512::transpose2x2
                    : Isa::detect() == Isa::Avx2 ? transpose2x2_avx2
                                                 : transpose2x2_scalar;
  form(x, h, w, cin, weights, bias, act, y);
}

void transpose2x2_scalar(std::span<const float> x, std::size_t h, std::size_t w, std::size_t cin,
                         std::span<const float> weights, float bias, Act act, std::span<float> y) {
  for (std::size_t r = 0; r < h; ++r)
    for (std::size_t col = 0; col < w; ++col) {
      const float* in = &x[(r * w + col) * cin];
      for (std::size_t d = 0; d < 4; ++d) {
        const float* wd = &weights[d * cin];
        float sum = bias;
        for (std::size_t ci = 0; ci < cin; ++ci) sum += in[ci] * wd[ci];
        // `d / 2` picks the lower row and `d % 2` the right column of the pixel's 2 x 2 block.
        // With w = 5, r = 1, col = 2 and d = 3 the index is 3 * 10 + 4 + 1 = 35: row 3, column 5.
        y[(2 * r + d / 2) * 2 * w + 2 * col + d % 2] = activate(act, sum);
      }
    }
}

}  // namespace tinynet::kernels::conv
