// The AVX2 pointwise convolution: a register tile of 8 pixels x 8 output
// channels, in which every loaded weight vector serves 8 pixels.
#include "avx2.hpp"
#include "paths.hpp"

namespace tinynet::kernels::gemm::avx2 {

namespace {

constexpr std::size_t kTile = 8;  // pixels per block, and channels per group

// Pixels [p0, p0 + 8), output channels [group, group + 8).
TINYNET_AVX2 void tile(const float* x, std::size_t cin, const float* weights, const float* bias, std::size_t cout,
                       Act act, std::size_t p0, std::size_t group, float* y) {
  __m256 acc[kTile];
  for (auto& a : acc) a = _mm256_loadu_ps(bias + group);
  for (std::size_t ci = 0; ci < cin; ++ci) {
    const __m256 w = _mm256_loadu_ps(weights + ci * cout + group);
    for (std::size_t p = 0; p < kTile; ++p)
      acc[p] = _mm256_fmadd_ps(_mm256_set1_ps(x[(p0 + p) * cin + ci]), w, acc[p]);
  }
  for (std::size_t p = 0; p < kTile; ++p)
    _mm256_storeu_ps(y + (p0 + p) * cout + group, activate_before_store(act, acc[p]));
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
  for (; p + kTile <= n; p += kTile)
    for (std::size_t group = 0; group < cout; group += kTile)
      tile(x.data(), cin, weights.data(), bias.data(), cout, act, p, group, y.data());
  for (; p < n; ++p)
    for (std::size_t group = 0; group < cout; group += kTile)
      single(x.data(), cin, weights.data(), bias.data(), cout, act, p, group, y.data());
  activate_all(after_store(act), y);
}

}  // namespace tinynet::kernels::gemm::avx2
