#include "tinynet/kernels/dw.hpp"

#include <algorithm>

#include "checks.hpp"
#include "paths.hpp"

namespace tinynet::kernels::dw {

void depthwise_rows(Isa isa, const Geom& g, std::span<const float> x, std::span<const float> weights,
                    std::span<const float> bias, Act act, std::size_t row0, std::span<float> y) {
  require(g.stride >= 1 && g.c >= 1 && g.w >= 1, "assertion failed: stride >= 1 && c >= 1 && w >= 1");
  const SamePad rows = same_pad(g.h, g.k, g.stride), cols = same_pad(g.w, g.k, g.stride);
  require_len("length of x", x.size(), g.h * g.w * g.c);
  require_len("length of weights", weights.size(), g.c * g.k * g.k);
  require_len("length of bias", bias.size(), g.c);
  const std::size_t row_len = g.c * cols.out;
  require_whole("length of y", y.size(), "row", row_len);
  require(row0 + y.size() / row_len <= rows.out, "assertion failed: rows.end <= oh");
  if (isa == Isa::Avx2 && g.c % 8 == 0)
    avx2(g, rows, cols, x, weights, bias, act, row0, y);
  else
    scalar_rows(g, rows, cols, x, weights, bias, act, row0, y);
}

void scalar_rows(const Geom& g, SamePad rows, SamePad cols, std::span<const float> x, std::span<const float> weights,
                 std::span<const float> bias, Act act, std::size_t row0, std::span<float> y) {
  const std::size_t end = row0 + y.size() / (g.c * cols.out);
  for (std::size_t i = row0; i < end; ++i) {
    const TapRange kr = taps(i, g.stride, rows.lead, g.k, g.h);
    for (std::size_t j = 0; j < cols.out; ++j) {
      const TapRange kc = taps(j, g.stride, cols.lead, g.k, g.w);
      float* out = &y[((i - row0) * cols.out + j) * g.c];
      std::copy(bias.begin(), bias.end(), out);
      for (std::size_t r = kr.first; r < kr.end; ++r)
        for (std::size_t c = kc.first; c < kc.end; ++c) {
          const float* in = &x[((i * g.stride + r - rows.lead) * g.w + j * g.stride + c - cols.lead) * g.c];
          const float* wts = &weights[(r * g.k + c) * g.c];
          for (std::size_t ch = 0; ch < g.c; ++ch) out[ch] += in[ch] * wts[ch];
        }
      activate_all(act, {out, g.c});
    }
  }
}

}  // namespace tinynet::kernels::dw
