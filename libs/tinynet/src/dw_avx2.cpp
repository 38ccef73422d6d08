// The AVX2 path of the depthwise convolution: 8 channels per accumulator.
// Every output is its bias plus one fused multiply-add per tap, kernel row by
// kernel row, on each of the two forms below, so the order of the work changes
// no bit. Both keep several independent chains of multiply-adds in flight,
// where one chain would wait on each step's result:
// - a 3 x 3 kernel's windows wholly inside the input, one channel group at a
//   time with its nine weight vectors held in registers, four pixels of a row
//   side by side;
// - every other pixel (the edges, the windows left over, other kernel sizes),
//   four channel groups of the pixel side by side.
#include <algorithm>

#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::dw {

namespace {

constexpr std::size_t kHeld = 3;  // the kernel size whose weights stay in registers
constexpr std::size_t kSide = 4;  // chains side by side

bool held_whole(const Window& win) {
  return win.kr_first == 0 && win.kr_end == kHeld && win.kc_first == 0 && win.kc_end == kHeld;
}

// Where one form's input and output lie.
struct Planes {
  const float* x;  // the input row x_row0's first value
  float* y;        // the output row's first value
  std::size_t in_row, c;
};

// Pixels [j, j + kSide) of output row i, whose windows are whole, channels
// [group, group + 8).
TINYNET_AVX2 void whole_side_by_side(const Sliding& s, const Planes& at, const Window& first, const __m256* held,
                                     __m256 b, Act act, std::size_t j, std::size_t skipped, std::size_t group) {
  const float* const top = at.x + (first.pixel(0, 0, s.w) - skipped) * at.c + group;
  const std::size_t step = s.stride * at.c;
  __m256 acc[kSide];
#pragma GCC unroll 4
  for (std::size_t p = 0; p < kSide; ++p) acc[p] = b;
#pragma GCC unroll 3
  for (std::size_t r = 0; r < kHeld; ++r)
#pragma GCC unroll 3
    for (std::size_t kc = 0; kc < kHeld; ++kc)
#pragma GCC unroll 4
      for (std::size_t p = 0; p < kSide; ++p)
        acc[p] = _mm256_fmadd_ps(held[r * kHeld + kc], _mm256_loadu_ps(top + p * step + r * at.in_row + kc * at.c),
                                 acc[p]);
#pragma GCC unroll 4
  for (std::size_t p = 0; p < kSide; ++p)
    _mm256_storeu_ps(at.y + (j + p) * at.c + group, activate_before_store(act, acc[p]));
}

// Output pixel j of its row (window `win`), channel groups [group, group + 8 G).
template <std::size_t G>
TINYNET_AVX2 void groups_side_by_side(const Sliding& s, const Planes& at, const Window& win, const float* weights,
                                      const float* bias, Act act, std::size_t j, std::size_t skipped,
                                      std::size_t group) {
  __m256 acc[G];
#pragma GCC unroll 4
  for (std::size_t g = 0; g < G; ++g) acc[g] = _mm256_loadu_ps(bias + group + 8 * g);
  for (std::size_t r = win.kr_first; r < win.kr_end; ++r)
    for (std::size_t kc = win.kc_first; kc < win.kc_end; ++kc) {
      const float* const in = at.x + (win.pixel(r, kc, s.w) - skipped) * at.c + group;
      const float* const w = weights + (r * s.k + kc) * at.c + group;
#pragma GCC unroll 4
      for (std::size_t g = 0; g < G; ++g)
        acc[g] = _mm256_fmadd_ps(_mm256_loadu_ps(w + 8 * g), _mm256_loadu_ps(in + 8 * g), acc[g]);
    }
#pragma GCC unroll 4
  for (std::size_t g = 0; g < G; ++g)
    _mm256_storeu_ps(at.y + j * at.c + group + 8 * g, activate_before_store(act, acc[g]));
}

// The columns [first, end) of output row i whose windows are whole 3 x 3
// windows (empty for other kernels and for rows whose windows leave the input).
std::pair<std::size_t, std::size_t> whole_columns(const Sliding& s, std::size_t i) {
  if (s.k != kHeld) return {0, 0};
  std::size_t first = 0;
  while (first < s.cols.out && !held_whole(window_at(s, i, first))) ++first;
  std::size_t end = first;
  while (end < s.cols.out && held_whole(window_at(s, i, end))) ++end;
  return {first, end};
}

}  // namespace

TINYNET_AVX2 void avx2(const Sliding& s, std::size_t c, std::span<const float> x, std::size_t x_row0,
                       std::span<const float> weights, std::span<const float> bias, Act act, std::size_t row0,
                       std::span<float> y) {
  const std::size_t row_pixels = s.cols.out;
  const std::size_t rows = y.size() / (c * row_pixels);
  const std::size_t skipped = x_row0 * s.w;  // pixels before x's first row
  for (std::size_t i = row0; i < row0 + rows; ++i) {
    const Planes at{x.data(), &y[(i - row0) * row_pixels * c], s.w * c, c};
    const auto [first, end] = whole_columns(s, i);
    const std::size_t runs_end = first + (end - first) / kSide * kSide;
    if (runs_end > first)
      for (std::size_t group = 0; group < c; group += 8) {
        __m256 held[kHeld * kHeld];
        for (std::size_t t = 0; t < kHeld * kHeld; ++t) held[t] = _mm256_loadu_ps(&weights[t * c + group]);
        const __m256 b = _mm256_loadu_ps(&bias[group]);
        for (std::size_t j = first; j < runs_end; j += kSide)
          whole_side_by_side(s, at, window_at(s, i, j), held, b, act, j, skipped, group);
      }
    for (std::size_t j = 0; j < row_pixels; ++j) {
      if (j == first && runs_end > first) j = runs_end;
      if (j == row_pixels) break;
      const Window win = window_at(s, i, j);
      std::size_t group = 0;
      for (; group + 8 * kSide <= c; group += 8 * kSide)
        groups_side_by_side<kSide>(s, at, win, weights.data(), bias.data(), act, j, skipped, group);
      for (; group < c; group += 8)
        groups_side_by_side<1>(s, at, win, weights.data(), bias.data(), act, j, skipped, group);
    }
  }
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::dw
