#include "tinynet/kernels/dw.hpp"

#include <algorithm>

#include "checks.hpp"
#include "paths.hpp"

namespace tinynet::kernels::dw {

void depthwise_rows(Isa isa, const Geom& g, std::span<const float> x, std::span<const float> weights,
                    std::span<const float> bias, Act act, std::size_t row0, std::span<float> y) {
  require(g.stride >= 1 && g.c >= 1 && g.w >= 1, "assertion failed: stride >= 1 && c >= 1 && w >= 1");
  const Sliding s = Sliding::make(g.h, g.w, g.k, g.stride);
  require_len("length of x", x.size(), g.h * g.w * g.c);
  require_len("length of weights", weights.size(), g.c * g.k * g.k);
  require_len("length of bias", bias.size(), g.c);
  const std::size_t row_len = g.c * s.cols.out;
  require_whole("length of y", y.size(), "row", row_len);
  require(row0 + y.size() / row_len <= s.rows.out, "assertion failed: rows.end <= oh");
  if (isa == Isa::Avx2 && g.c % 8 == 0)
    avx2(s, g.c, x, weights, bias, act, row0, y);
  else
    scalar_rows(s, g.c, x, weights, bias, act, row0, y);
}

void scalar_rows(const Sliding& s, std::size_t c, std::span<const float> x, std::span<const float> weights,
                 std::span<const float> bias, Act act, std::size_t row0, std::span<float> y) {
  each_window(s, row0, row0 + y.size() / (c * s.cols.out), [&](std::size_t p, const Window& win) {
    float* out = &y[p * c];
    std::copy(bias.begin(), bias.end(), out);
    for (std::size_t r = win.kr_first; r < win.kr_end; ++r)
      for (std::size_t kc = win.kc_first; kc < win.kc_end; ++kc) {
        const float* in = &x[win.pixel(r, kc, s.w) * c];
        const float* wts = &weights[(r * s.k + kc) * c];
        for (std::size_t ch = 0; ch < c; ++ch) out[ch] += in[ch] * wts[ch];
      }
    activate_all(act, {out, c});
  });
}

}  // namespace tinynet::kernels::dw
