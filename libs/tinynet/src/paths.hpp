#pragma once
// The two paths of each kernel, called by the public functions once the
// buffer sizes are checked.
#include <cstddef>
#include <span>
#include <utility>

#include "tinynet/kernels/dw.hpp"
#include "tinynet/kernels/isa.hpp"
#include "tinynet/kernels/same_pad.hpp"

namespace tinynet::kernels {

// Applies `act` to every value in place.
void activate_all(Act act, std::span<float> values);

// A k x k window sliding over an h x w input with SAME padding.
struct Sliding {
  std::size_t h, w, k, stride;
  SamePad rows, cols;

  static Sliding make(std::size_t h, std::size_t w, std::size_t k, std::size_t stride) {
    return {h, w, k, stride, same_pad(h, k, stride), same_pad(w, k, stride)};
  }
};

// The window of one output position: the kernel taps that land inside the
// input, [first, end) per axis.
struct Window {
  std::size_t kr_first, kr_end, kc_first, kc_end;
  std::size_t origin_row, origin_col;  // input position of tap (0, 0); wraps below 0, in-range taps never do

  // The input pixel under tap (kr, kc).
  std::size_t pixel(std::size_t kr, std::size_t kc, std::size_t w) const {
    return (origin_row + kr) * w + origin_col + kc;
  }
};

// The taps [first, end) of output position `out` along an axis of n inputs
// with `lead` zeros before it that land inside the input. The output
// positions start inside the input (out x stride - lead < n).
inline std::pair<std::size_t, std::size_t> inside_taps(const Sliding& s, std::size_t out, std::size_t lead,
                                                       std::size_t n) {
  const std::size_t start = out * s.stride;
  const std::size_t room = n + lead - start;  // taps before the input ends
  return {start < lead ? lead - start : 0, room < s.k ? room : s.k};
}

// The window of output position (i, j).
inline Window window_at(const Sliding& s, std::size_t i, std::size_t j) {
  const auto [kr_first, kr_end] = inside_taps(s, i, s.rows.lead, s.h);
  const auto [kc_first, kc_end] = inside_taps(s, j, s.cols.lead, s.w);
  return {kr_first, kr_end, kc_first, kc_end, i * s.stride - s.rows.lead, j * s.stride - s.cols.lead};
}

// Calls fn(out_pixel, window) for every output pixel of rows [row_begin,
// row_end), in row-major order; out_pixel counts from row_begin's first pixel.
template <typename Fn>
void each_window(const Sliding& s, std::size_t row_begin, std::size_t row_end, Fn fn) {
  std::size_t out_pixel = 0;
  for (std::size_t i = row_begin; i < row_end; ++i)
    for (std::size_t j = 0; j < s.cols.out; ++j) fn(out_pixel++, window_at(s, i, j));
}

// The tiles of a pointwise layer of n pixels: fn(p, group) for pixels from
// p (`pixels` of them, or those left) and output channels from group
// (`channels`, or those left). With fewer pixels than output channels (the
// deepest layers) the channels are outer, so that each slab of weights serves
// every pixel while it is in the cache, where the pixels' tiles in turn would
// each read all the weights again.
template <typename Fn>
void each_pointwise_tile(std::size_t n, std::size_t cout, std::size_t pixels, std::size_t channels, Fn fn) {
  if (cout > n) {
    for (std::size_t group = 0; group < cout; group += channels)
      for (std::size_t p = 0; p < n; p += pixels) fn(p, group);
  } else {
    for (std::size_t p = 0; p < n; p += pixels)
      for (std::size_t group = 0; group < cout; group += channels) fn(p, group);
  }
}

// Neighbouring output pixels of a row whose windows cut the same taps.
struct TapRun {
  Window win;               // the first pixel's window, whose taps all share
  std::size_t first_pixel;  // output pixel of the first window
  std::size_t in_step;      // floats between neighbouring pixels' inputs
};

// Calls fn(run, count) for every run of up to `most` such pixels (all of them
// but the edges), row by row, left to right.
template <typename Fn>
void each_tap_run(const Sliding& s, std::size_t cin, std::size_t most, Fn fn) {
  const auto same_taps = [](const Window& a, const Window& b) {
    return a.kr_first == b.kr_first && a.kr_end == b.kr_end && a.kc_first == b.kc_first && a.kc_end == b.kc_end;
  };
  std::size_t pixel = 0;
  for (std::size_t i = 0; i < s.rows.out; ++i)
    for (std::size_t j = 0; j < s.cols.out;) {
      const Window win = window_at(s, i, j);
      std::size_t count = 1;
      while (count < most && j + count < s.cols.out && same_taps(win, window_at(s, i, j + count))) ++count;
      fn(TapRun{win, pixel, s.stride * cin}, count);
      pixel += count;
      j += count;
    }
}

namespace conv {
void conv_scalar(const Sliding& s, std::size_t cin, std::size_t cout, std::span<const float> x,
                 std::span<const float> weights, std::span<const float> bias, Act act, std::span<float> y);
void conv_avx2(const Sliding& s, std::size_t cin, std::size_t cout, std::span<const float> x,
               std::span<const float> weights, std::span<const float> bias, Act act, std::span<float> y);
// The AVX2 path sixteen lanes wide, with its bits, where gemm::avx512::runs().
namespace avx512 {
void conv(const Sliding& s, std::size_t cin, std::size_t cout, std::span<const float> x,
          std::span<const float> weights, std::span<const float> bias, Act act, std::span<float> y);
// The transposed convolution with the portable loop's bits.
void transpose2x2(std::span<const float> x, std::size_t h, std::size_t w, std::size_t cin,
                  std::span<const float> weights, float bias, Act act, std::span<float> y);
}  // namespace avx512
void transpose2x2_scalar(std::span<const float> x, std::size_t h, std::size_t w, std::size_t cin,
                         std::span<const float> weights, float bias, Act act, std::span<float> y);
// The same eight pixels at a time, with the portable loop's bits, where Isa::detect() says Avx2.
void transpose2x2_avx2(std::span<const float> x, std::size_t h, std::size_t w, std::size_t cin,
                       std::span<const float> weights, float bias, Act act, std::span<float> y);
}  // namespace conv

namespace dw {
// Output rows [row0, row0 + y.size() / (c x ow)) of a layer of c channels,
// from x holding input rows from x_row0 on.
void scalar_rows(const Sliding& s, std::size_t c, std::span<const float> x, std::size_t x_row0,
                 std::span<const float> weights, std::span<const float> bias, Act act, std::size_t row0,
                 std::span<float> y);
void avx2(const Sliding& s, std::size_t c, std::span<const float> x, std::size_t x_row0,
          std::span<const float> weights, std::span<const float> bias, Act act, std::size_t row0,
          std::span<float> y);
}  // namespace dw

namespace gemm {
void scalar(std::span<const float> x, std::size_t cin, std::span<const float> weights, std::span<const float> bias,
            std::size_t cout, Act act, std::span<float> y);
namespace avx2 {
void pointwise(std::span<const float> x, std::size_t cin, std::span<const float> weights,
               std::span<const float> bias, std::size_t cout, Act act, std::span<float> y);
}  // namespace avx2
// The AVX2 path sixteen lanes wide, with its bits; `runs` says whether this
// processor can take it.
namespace avx512 {
bool runs();
void pointwise(std::span<const float> x, std::size_t cin, std::span<const float> weights,
               std::span<const float> bias, std::size_t cout, Act act, std::span<float> y);
}  // namespace avx512
}  // namespace gemm

namespace ew {
// What each path does over one run of n values; the operations themselves
// loop over pixels and rows with these, so both paths group alike.
struct RowOps {
  void (*add)(const float* a, const float* b, float* y, std::size_t n);                  // a + b
  void (*mul)(const float* x, const float* s, float* y, std::size_t n);                  // x * s
  void (*scale_add)(const float* skip, const float* s, const float* u, float* y, std::size_t n);  // skip * s + u
  void (*divide)(float* y, float d, std::size_t n);                                      // y / d
  // y[ch] += x[p][ch] for the pixels p = 0 to pixels - 1 in turn, c channels each.
  void (*sum_pixels)(const float* x, std::size_t pixels, std::size_t c, float* y);
  // (nn * fx + nq * (1 - fx)) * fy + (bn * fx + bq * (1 - fx)) * (1 - fy)
  void (*mix)(const float* nn, const float* nq, const float* bn, const float* bq, float fx, float fy, float* y,
              std::size_t n);
};
extern const RowOps kScalarRows;
extern const RowOps kAvx2Rows;
}  // namespace ew

}  // namespace tinynet::kernels
