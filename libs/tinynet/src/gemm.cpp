#include "tinynet/kernels/gemm.hpp"

#include <algorithm>

#include "checks.hpp"
#include "paths.hpp"

namespace tinynet::kernels::gemm {

void pointwise(Isa isa, std::span<const float> x, std::size_t cin, std::span<const float> weights,
               std::span<const float> bias, std::size_t cout, Act act, std::span<float> y) {
  require(cin >= 1 && cout >= 1, "assertion failed: cin >= 1 && cout >= 1");
  require_whole("length of x", x.size(), "pixel", cin);
  const std::size_t n = x.size() / cin;
  require_len("length of y", y.size(), n * cout);
  require_len("length of weights", weights.size(), cin * cout);
  require_len("length of bias", bias.size(), cout);
  if (isa == Isa::Avx2 && cout % 8 == 0)
    (avx512::runs() ? avx512::pointwise : avx2::pointwise)(x, cin, weights, bias, cout, act, y);
  else
    scalar(x, cin, weights, bias, cout, act, y);
}

void scalar(std::span<const float> x, std::size_t cin, std::span<const float> weights, std::span<const float> bias,
            std::size_t cout, Act act, std::span<float> y) {
  const std::size_t n = x.size() / cin;
  constexpr std::size_t kBlock = 8;
  for (std::size_t p = 0; p < n; ++p) {
    float* out = &y[p * cout];
    const float* in = &x[p * cin];
    // A block of outputs sums in registers rather than in memory (a load and
    // a store fewer per product); each output still adds its inputs in order,
    // so the bits are those of one output at a time.
    std::size_t co = 0;
    for (; co + kBlock <= cout; co += kBlock) {
      float sum[kBlock];
#pragma GCC unroll 8
      for (std::size_t k = 0; k < kBlock; ++k) sum[k] = bias[co + k];
      for (std::size_t ci = 0; ci < cin; ++ci) {
        const float* row = &weights[ci * cout + co];
#pragma GCC unroll 8
        for (std::size_t k = 0; k < kBlock; ++k) sum[k] += in[ci] * row[k];
      }
#pragma GCC unroll 8
      for (std::size_t k = 0; k < kBlock; ++k) out[co + k] = sum[k];
    }
    for (; co < cout; ++co) {
      float sum = bias[co];
      for (std::size_t ci = 0; ci < cin; ++ci) sum += in[ci] * weights[ci * cout + co];
      out[co] = sum;
    }
    activate_all(act, {out, cout});
  }
}

}  // namespace tinynet::kernels::gemm
