#pragma once
// The SAME rule of the convolutions: how many outputs an input size gives and
// how its padding splits.
#include <algorithm>
#include <cstddef>

namespace tinynet::kernels {

struct SamePad {
  std::size_t out = 0;    // ceil(n / stride)
  std::size_t lead = 0;   // zeros before the input (top or left)
  std::size_t trail = 0;  // zeros after it
  bool operator==(const SamePad&) const = default;
};

// For input size n, kernel size k and stride >= 1. Output i reads inputs
// stride x i - lead + 0 ... k - 1; the ones outside the input stand for zeros.
constexpr SamePad same_pad(std::size_t n, std::size_t k, std::size_t stride) {
  const std::size_t out = (n + stride - 1) / stride;
  const std::size_t reach = out == 0 ? k : (out - 1) * stride + k;  // inputs the outputs span
  const std::size_t total = reach > n ? reach - n : 0;
  return {out, total / 2, total - total / 2};
}

}  // namespace tinynet::kernels
