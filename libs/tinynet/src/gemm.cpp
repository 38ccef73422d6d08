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
  for (std::size_t p = 0; p < n; ++p) {
    float* out = &y[p * cout];
    std::copy(bias.begin(), bias.end(), out);
    const float* in = &x[p * cin];
    for (std::size_t ci = 0; ci < cin; ++ci) {
      const float* row = &weights[ci * cout];
      for (std::size_t co = 0; co < cout; ++co) out[co] += in[ci] * row[co];
    }
    activate_all(act, {out, cout});
  }
}

}  // namespace tinynet::kernels::gemm
