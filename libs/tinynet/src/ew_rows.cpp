// The portable row operations of the element-wise kernels: one rounding per
// product and per sum (the library is built without contraction).
#include "paths.hpp"

namespace tinynet::kernels::ew {

namespace {

void add_rows(const float* a, const float* b, float* y, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) y[i] = a[i] + b[i];
}
void mul_rows(const float* x, const float* s, float* y, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) y[i] = x[i] * s[i];
}
void scale_add_rows(const float* skip, const float* s, const float* u, float* y, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) y[i] = skip[i] * s[i] + u[i];
}
// Divides instead of multiplying by 1 / d, which would round twice and could differ from the AVX2
// rows.
void divide_rows(float* y, float d, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) y[i] = y[i] / d;
}
// Accumulates into y in pixel order, so the caller sets the starting values. Float sums depend on
// that order.
void sum_pixels(const float* x, std::size_t pixels, std::size_t c, float* y) {
  for (std::size_t p = 0; p < pixels; ++p) add_rows(y, x + p * c, y, c);
}
// Blends across columns first, then across rows. With fx = fy = 0.25 the four inputs weigh 1/16,
// 3/16, 3/16 and 9/16.
void mix_rows(const float* nn, const float* nq, const float* bn, const float* bq, float fx, float fy, float* y,
              std::size_t n) {
  const float gx = 1.0f - fx, gy = 1.0f - fy;
  for (std::size_t i = 0; i < n; ++i) {
    const float near = nn[i] * fx + nq[i] * gx;
    const float base = bn[i] * fx + bq[i] * gx;
    y[i] = near * fy + base * gy;
  }
}

}  // namespace

// Positional: add_rows and mul_rows share a signature, so swapping them would still compile.
const RowOps kScalarRows{add_rows, mul_rows, scale_add_rows, divide_rows, sum_pixels, mix_rows};

}  // namespace tinynet::kernels::ew
