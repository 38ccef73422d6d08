// The AVX2 path of the depthwise convolution: 8 channels per accumulator.
// Each output row is made one channel group at a time, so that a 3 x 3
// kernel's nine weight vectors are loaded once per row and group, and each
// pixel whose window lies wholly inside the input loads only its inputs; four
// such pixels side by side, so that their four chains of multiply-adds
// overlap where one chain would wait on each step's result.
// Every output is its bias plus one fused multiply-add per tap, kernel row by
// kernel row, either way, so the order of the work changes no bit.
#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::dw {

namespace {

constexpr std::size_t kHeld = 3;  // the kernel size whose weights stay in registers
constexpr std::size_t kSide = 4;  // whole windows of a row filtered side by side, so their chains overlap

bool held_whole(const Window& win) { return win.kr_first == 0 && win.kr_end == kHeld && win.kc_first == 0 && win.kc_end == kHeld; }

}  // namespace

TINYNET_AVX2 void avx2(const Sliding& s, std::size_t c, std::span<const float> x, std::size_t x_row0,
                       std::span<const float> weights, std::span<const float> bias, Act act, std::size_t row0,
                       std::span<float> y) {
  const std::size_t row_pixels = s.cols.out;
  const std::size_t rows = y.size() / (c * row_pixels);
  const bool hold = s.k == kHeld;
  const std::size_t skipped = x_row0 * s.w;  // pixels before x's first row
  const std::size_t in_row = s.w * c, step = s.stride * c;
  for (std::size_t i = row0; i < row0 + rows; ++i) {
    float* const out_row = &y[(i - row0) * row_pixels * c];
    for (std::size_t group = 0; group < c; group += 8) {
      __m256 held[kHeld * kHeld] = {};
      if (hold)
        for (std::size_t t = 0; t < kHeld * kHeld; ++t) held[t] = _mm256_loadu_ps(&weights[t * c + group]);
      const __m256 b = _mm256_loadu_ps(&bias[group]);
      for (std::size_t j = 0; j < row_pixels;) {
        const Window win = window_at(s, i, j);
        // The windows between two whole ones are whole too.
        if (hold && held_whole(win) && j + kSide <= row_pixels && held_whole(window_at(s, i, j + kSide - 1))) {
          const float* const top = &x[(win.pixel(0, 0, s.w) - skipped) * c + group];
          __m256 acc[kSide];
#pragma GCC unroll 4
          for (std::size_t p = 0; p < kSide; ++p) acc[p] = b;
#pragma GCC unroll 3
          for (std::size_t r = 0; r < kHeld; ++r)
#pragma GCC unroll 3
            for (std::size_t kc = 0; kc < kHeld; ++kc)
#pragma GCC unroll 4
              for (std::size_t p = 0; p < kSide; ++p)
                acc[p] = _mm256_fmadd_ps(held[r * kHeld + kc], _mm256_loadu_ps(top + p * step + r * in_row + kc * c),
                                         acc[p]);
#pragma GCC unroll 4
          for (std::size_t p = 0; p < kSide; ++p)
            _mm256_storeu_ps(&out_row[(j + p) * c + group], activate_before_store(act, acc[p]));
          j += kSide;
          continue;
        }
        __m256 acc = b;
        for (std::size_t r = win.kr_first; r < win.kr_end; ++r)
          for (std::size_t kc = win.kc_first; kc < win.kc_end; ++kc)
            acc = _mm256_fmadd_ps(_mm256_loadu_ps(&weights[(r * s.k + kc) * c + group]),
                                  _mm256_loadu_ps(&x[(win.pixel(r, kc, s.w) - skipped) * c + group]), acc);
        _mm256_storeu_ps(&out_row[j * c + group], activate_before_store(act, acc));
        ++j;
      }
    }
  }
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::dw
