// The AVX2 pointwise convolution in register tiles of 6 pixels x 16 output
// channels (6 x 8 where 16 do not fit): each weight vector loaded serves 6
// pixels and each pixel's input serves two weight vectors, with 12
// accumulators in flight. Every output is its bias plus one fused
// multiply-add per input channel in channel order, on every path here, so the
// tiling changes no bit.
#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::gemm::avx2 {

namespace {

constexpr std::size_t kPixels = 6;  // pixels per tile
constexpr std::size_t kLanes = 8;   // output channels per vector

// Pixels [p0, p0 + P), output channels [group, group + 8 G).
template <std::size_t P, std::size_t G>
TINYNET_AVX2 void tile(const float* x, std::size_t cin, const float* weights, const float* bias, std::size_t cout,
                       Act act, std::size_t p0, std::size_t group, float* y) {
  __m256 acc[P][G];
  for (std::size_t p = 0; p < P; ++p)
    for (std::size_t g = 0; g < G; ++g) acc[p][g] = _mm256_loadu_ps(bias + group + g * kLanes);
  const float* in = x + p0 * cin;
  for (std::size_t ci = 0; ci < cin; ++ci) {
    __m256 w[G];
    for (std::size_t g = 0; g < G; ++g) w[g] = _mm256_loadu_ps(weights + ci * cout + group + g * kLanes);
    for (std::size_t p = 0; p < P; ++p) {
      const __m256 v = _mm256_set1_ps(in[p * cin + ci]);
      for (std::size_t g = 0; g < G; ++g) acc[p][g] = _mm256_fmadd_ps(v, w[g], acc[p][g]);
    }
  }
  for (std::size_t p = 0; p < P; ++p)
    for (std::size_t g = 0; g < G; ++g)
      _mm256_storeu_ps(y + (p0 + p) * cout + group + g * kLanes, activate_before_store(act, acc[p][g]));
}

// One pixel, output channels [group, group + 8): input channels four per step,
// then the rest, each a fused multiply-add on the previous result.
TINYNET_AVX2 void single(const float* x, std::size_t cin, const float* weights, const float* bias, std::size_t cout,
                         Act act, std::size_t p, std::size_t group, float* y) {
  const float* in = x + p * cin;
  const float* w = weights + group;
  __m256 acc = _mm256_loadu_ps(bias + group);
  std::size_t ci = 0;
  for (; ci + 4 <= cin; ci += 4) {
    acc = _mm256_fmadd_ps(_mm256_set1_ps(in[ci]), _mm256_loadu_ps(w + ci * cout), acc);
    acc = _mm256_fmadd_ps(_mm256_set1_ps(in[ci + 1]), _mm256_loadu_ps(w + (ci + 1) * cout), acc);
    acc = _mm256_fmadd_ps(_mm256_set1_ps(in[ci + 2]), _mm256_loadu_ps(w + (ci + 2) * cout), acc);
    acc = _mm256_fmadd_ps(_mm256_set1_ps(in[ci + 3]), _mm256_loadu_ps(w + (ci + 3) * cout), acc);
  }
  for (; ci < cin; ++ci) acc = _mm256_fmadd_ps(_mm256_set1_ps(in[ci]), _mm256_loadu_ps(w + ci * cout), acc);
  _mm256_storeu_ps(y + p * cout + group, activate_before_store(act, acc));
}

}  // namespace

TINYNET_AVX2 void pointwise(std::span<const float> x, std::size_t cin, std::span<const float> weights,
                            std::span<const float> bias, std::size_t cout, Act act, std::span<float> y) {
  const std::size_t n = x.size() / cin;
  std::size_t p = 0;
  for (; p + kPixels <= n; p += kPixels) {
    std::size_t group = 0;
    for (; group + 2 * kLanes <= cout; group += 2 * kLanes)
      tile<kPixels, 2>(x.data(), cin, weights.data(), bias.data(), cout, act, p, group, y.data());
    if (group < cout) tile<kPixels, 1>(x.data(), cin, weights.data(), bias.data(), cout, act, p, group, y.data());
  }
  for (; p < n; ++p)
    for (std::size_t group = 0; group < cout; group += kLanes)
      single(x.data(), cin, weights.data(), bias.data(), cout, act, p, group, y.data());
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::gemm::avx2
