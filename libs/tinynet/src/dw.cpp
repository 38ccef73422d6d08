/*
 * Computes a band of depthwise output rows from a slice of the input that need hold only the rows
 * the band's windows read. `input_rows` tells a caller which rows those are, and `depthwise_band`
 * checks the slice against the same answer before choosing a form. `depthwise_rows` is the case
 * where the slice is the whole input.
 */
#include "tinynet/kernels/dw.hpp"

#include <algorithm>

#include "checks.hpp"
#include "paths.hpp"

namespace tinynet::kernels::dw {

void depthwise_rows(Isa isa, const Geom& g, std::span<const float> x, std::span<const float> weights,
                    std::span<const float> bias, Act act, std::size_t row0, std::span<float> y) {
  require_len("length of x", x.size(), g.h * g.w * g.c);
  depthwise_band(isa, g, x, 0, weights, bias, act, row0, y);
}

Rows input_rows(const Geom& g, std::size_t row_begin, std::size_t row_end) {
  if (row_begin >= row_end) return {};
  const Sliding s = Sliding::make(g.h, g.w, g.k, g.stride);
  // Windows move down with the output row, so the first row's top and the last row's bottom bound
  // the band. Column 0 stands for its whole row.
  const Window first = window_at(s, row_begin, 0), last = window_at(s, row_end - 1, 0);
  return {first.origin_row + first.kr_first, last.origin_row + last.kr_end};
}

void depthwise_band(Isa isa, const Geom& g, std::span<const float> x, std::size_t x_row0,
                    std::span<const float> weights, std::span<const float> bias, Act act, std::size_t row0,
                    std::span<float> y) {
  require(g.stride >= 1 && g.c >= 1 && g.w >= 1, "assertion failed: stride >= 1 && c >= 1 && w >= 1");
  const Sliding s = Sliding::make(g.h, g.w, g.k, g.stride);
  require_len("length of weights", weights.size(), g.c * g.k * g.k);
  require_len("length of bias", bias.size(), g.c);
  const std::size_t row_len = g.c * s.cols.out;
  require_whole("length of y", y.size(), "row", row_len);
  // The size of `y` sets the number of rows: 240 values at 8 channels and 10 columns make 3.
  const std::size_t rows = y.size() / row_len;
  require(row0 + rows <= s.rows.out, "assertion failed: rows.end <= oh");
  require_whole("length of x", x.size(), "row", g.w * g.c);
  const Rows read = input_rows(g, row0, row0 + rows);
  // `x` may hold spare rows on either side. An empty band reads nothing, so it passes with any
  // whole number of rows.
  require(rows == 0 || (x_row0 <= read.first && x_row0 + x.size() / (g.w * g.c) >= read.end),
          "assertion failed: x holds the rows the windows read");
  if (isa == Isa::Avx2 && g.c % 8 == 0)
    avx2(s, g.c, x, x_row0, weights, bias, act, row0, y);
  else
    scalar_rows(s, g.c, x, x_row0, weights, bias, act, row0, y);
}

void scalar_rows(const Sliding& s, std::size_t c, std::span<const float> x, std::size_t x_row0,
                 std::span<const float> weights,
                 std::span<const float> bias, Act act, std::size_t row0, std::span<float> y) {
  each_window(s, row0, row0 + y.size() / (c * s.cols.out), [&](std::size_t p, const Window& win) {
    float* out = &y[p * c];
    std::copy(bias.begin(), bias.end(), out);
    for (std::size_t r = win.kr_first; r < win.kr_end; ++r)
      for (std::size_t kc = win.kc_first; kc < win.kc_end; ++kc) {
        // `pixel` counts from the start of the full input, so the rows before the slice are taken
        // off. With w = 10, x_row0 = 3 and c = 8, pixel 42 is at (42 - 30) * 8 = 96.
        const float* in = &x[(win.pixel(r, kc, s.w) - x_row0 * s.w) * c];
        const float* wts = &weights[(r * s.k + kc) * c];
        for (std::size_t ch = 0; ch < c; ++ch) out[ch] += in[ch] * wts[ch];
      }
    activate_all(act, {out, c});
  });
}

}  // namespace tinynet::kernels::dw
