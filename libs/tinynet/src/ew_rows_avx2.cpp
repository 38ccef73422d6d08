// The AVX2 row operations of the element-wise kernels: 8 lanes at a time, then
// 4, then single values, with the portable rows' operations and grouping. The
// library is built without contraction, so no multiply and add fuse here
// although these functions may use FMA instructions.
#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::ew {

namespace {

TINYNET_AVX2 inline __m256 load(const float* p, __m256) { return _mm256_loadu_ps(p); }
TINYNET_AVX2 inline __m128 load(const float* p, __m128) { return _mm_loadu_ps(p); }
TINYNET_AVX2 inline float load(const float* p, float) { return *p; }
TINYNET_AVX2 inline void store(float* p, __m256 v) { _mm256_storeu_ps(p, v); }
TINYNET_AVX2 inline void store(float* p, __m128 v) { _mm_storeu_ps(p, v); }
TINYNET_AVX2 inline void store(float* p, float v) { *p = v; }
TINYNET_AVX2 inline __m256 splat(float v, __m256) { return _mm256_set1_ps(v); }
TINYNET_AVX2 inline __m128 splat(float v, __m128) { return _mm_set1_ps(v); }
TINYNET_AVX2 inline float splat(float v, float) { return v; }
TINYNET_AVX2 inline __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
TINYNET_AVX2 inline __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
TINYNET_AVX2 inline float add(float a, float b) { return a + b; }
TINYNET_AVX2 inline __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
TINYNET_AVX2 inline __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
TINYNET_AVX2 inline float mul(float a, float b) { return a * b; }
TINYNET_AVX2 inline __m256 div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
TINYNET_AVX2 inline __m128 div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
TINYNET_AVX2 inline float div(float a, float b) { return a / b; }

// Calls step(i, lanes) over [0, n): lanes is a value of the width to use
// (__m256, __m128 or float) at i.
template <typename Step>
TINYNET_AVX2 void over_lanes(std::size_t n, Step step) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) step(i, __m256{});
  for (; i + 4 <= n; i += 4) step(i, __m128{});
  for (; i < n; ++i) step(i, 0.0f);
}

TINYNET_AVX2 void add_rows_avx2(const float* a, const float* b, float* y, std::size_t n) {
  over_lanes(n, [&](std::size_t i, auto v) TINYNET_AVX2 { store(y + i, add(load(a + i, v), load(b + i, v))); });
}
TINYNET_AVX2 void mul_rows_avx2(const float* x, const float* s, float* y, std::size_t n) {
  over_lanes(n, [&](std::size_t i, auto v) TINYNET_AVX2 { store(y + i, mul(load(x + i, v), load(s + i, v))); });
}
TINYNET_AVX2 void scale_add_rows_avx2(const float* skip, const float* s, const float* u, float* y, std::size_t n) {
  over_lanes(n, [&](std::size_t i, auto v) TINYNET_AVX2 {
    store(y + i, add(mul(load(skip + i, v), load(s + i, v)), load(u + i, v)));
  });
}
TINYNET_AVX2 void divide_rows_avx2(float* y, float d, std::size_t n) {
  over_lanes(n, [&](std::size_t i, auto v) TINYNET_AVX2 { store(y + i, div(load(y + i, v), splat(d, v))); });
}
// Channels [ch, ch + 8 R) summed over every pixel in registers, where a pass a
// pixel would load and store the sums for each one.
template <std::size_t R>
TINYNET_AVX2 void sum_channels(const float* x, std::size_t pixels, std::size_t c, std::size_t ch, float* y) {
  __m256 acc[R];
#pragma GCC unroll 4
  for (std::size_t r = 0; r < R; ++r) acc[r] = _mm256_loadu_ps(y + ch + 8 * r);
  for (std::size_t p = 0; p < pixels; ++p)
#pragma GCC unroll 4
    for (std::size_t r = 0; r < R; ++r) acc[r] = _mm256_add_ps(acc[r], _mm256_loadu_ps(x + p * c + ch + 8 * r));
#pragma GCC unroll 4
  for (std::size_t r = 0; r < R; ++r) _mm256_storeu_ps(y + ch + 8 * r, acc[r]);
}

TINYNET_AVX2 void sum_pixels_avx2(const float* x, std::size_t pixels, std::size_t c, float* y) {
  std::size_t ch = 0;
  for (; ch + 32 <= c; ch += 32) sum_channels<4>(x, pixels, c, ch, y);
  if (ch + 16 <= c) sum_channels<2>(x, pixels, c, ch, y), ch += 16;
  if (ch + 8 <= c) sum_channels<1>(x, pixels, c, ch, y), ch += 8;
  if (ch < c)
    for (std::size_t p = 0; p < pixels; ++p) add_rows_avx2(y + ch, x + p * c + ch, y + ch, c - ch);
}
TINYNET_AVX2 void mix_rows_avx2(const float* nn, const float* nq, const float* bn, const float* bq, float fx, float fy,
                           float* y, std::size_t n) {
  const float gx = 1.0f - fx, gy = 1.0f - fy;
  over_lanes(n, [&](std::size_t i, auto v) TINYNET_AVX2 {
    const auto wx = splat(fx, v), vx = splat(gx, v);
    const auto near = add(mul(load(nn + i, v), wx), mul(load(nq + i, v), vx));
    const auto base = add(mul(load(bn + i, v), wx), mul(load(bq + i, v), vx));
    store(y + i, add(mul(near, splat(fy, v)), mul(base, splat(gy, v))));
  });
}

}  // namespace

const RowOps kAvx2Rows{add_rows_avx2, mul_rows_avx2, scale_add_rows_avx2, divide_rows_avx2, sum_pixels_avx2,
                        mix_rows_avx2};

}  // namespace tinynet::kernels::ew
