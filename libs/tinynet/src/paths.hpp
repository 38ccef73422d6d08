#pragma once
// The two paths of each kernel, called by the public functions once the
// buffer sizes are checked.
#include <cstddef>
#include <span>

#include "tinynet/kernels/dw.hpp"
#include "tinynet/kernels/isa.hpp"
#include "tinynet/kernels/same_pad.hpp"

namespace tinynet::kernels {

// Applies `act` to every value in place.
void activate_all(Act act, std::span<float> values);

// One convolution's sizes, with its SAME padding.
struct ConvShape {
  std::size_t h, w, cin, k, stride, cout;
  SamePad rows, cols;
};

// The kernel taps of output position `out` that land inside an input of size
// n: [first, end).
struct TapRange {
  std::size_t first, end;
};
inline TapRange taps(std::size_t out, std::size_t stride, std::size_t lead, std::size_t k, std::size_t n) {
  // Input index of tap t: out x stride - lead + t.
  const std::size_t start = out * stride;
  const std::size_t first = start < lead ? lead - start : 0;
  const std::size_t room = n + lead - start;  // taps before the input ends; start - lead < n always
  return {first, room < k ? room : k};
}

namespace conv {
void conv_scalar(const ConvShape& s, std::span<const float> x, std::span<const float> weights,
                 std::span<const float> bias, Act act, std::span<float> y);
void conv_avx2(const ConvShape& s, std::span<const float> x, std::span<const float> weights,
               std::span<const float> bias, Act act, std::span<float> y);
}  // namespace conv

namespace dw {
// Output rows [row0, row0 + y.size() / (c x ow)) of a layer with SAME pads.
void scalar_rows(const Geom& g, SamePad rows, SamePad cols, std::span<const float> x, std::span<const float> weights,
                 std::span<const float> bias, Act act, std::size_t row0, std::span<float> y);
void avx2(const Geom& g, SamePad rows, SamePad cols, std::span<const float> x, std::span<const float> weights,
          std::span<const float> bias, Act act, std::size_t row0, std::span<float> y);
}  // namespace dw

namespace gemm {
void scalar(std::span<const float> x, std::size_t cin, std::span<const float> weights, std::span<const float> bias,
            std::size_t cout, Act act, std::span<float> y);
namespace avx2 {
void pointwise(std::span<const float> x, std::size_t cin, std::span<const float> weights,
               std::span<const float> bias, std::size_t cout, Act act, std::span<float> y);
}  // namespace avx2
}  // namespace gemm

namespace ew {
// What each path does over one run of n values; the operations themselves
// loop over pixels and rows with these, so both paths group alike.
struct RowOps {
  void (*add)(const float* a, const float* b, float* y, std::size_t n);                  // a + b
  void (*mul)(const float* x, const float* s, float* y, std::size_t n);                  // x * s
  void (*scale_add)(const float* skip, const float* s, const float* u, float* y, std::size_t n);  // skip * s + u
  void (*divide)(float* y, float d, std::size_t n);                                      // y / d
  // (nn * fx + nq * (1 - fx)) * fy + (bn * fx + bq * (1 - fx)) * (1 - fy)
  void (*mix)(const float* nn, const float* nq, const float* bn, const float* bq, float fx, float fy, float* y,
              std::size_t n);
};
extern const RowOps kScalarRows;
extern const RowOps kAvx2Rows;
}  // namespace ew

}  // namespace tinynet::kernels
