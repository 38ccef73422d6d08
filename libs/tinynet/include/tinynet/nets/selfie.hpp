#pragma once
// The person-segmentation net: an RGB picture in, the probability of "person"
// for every pixel out.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tinynet/format.hpp"
#include "tinynet/kernels/isa.hpp"
#include "tinynet/nets/arena.hpp"
#include "tinynet/nets/layers.hpp"
#include "tinynet/nets/tensor_spec.hpp"

namespace tinynet::nets::selfie {

// The 110 weight tensors in load order: pointwise layers 1 to 42, depthwise
// entries 0 to 10, the stem, the transposed convolution.
std::vector<TensorSpec> tensor_table();

class Selfie {
 public:
  // `bytes` is a whole weights file.
  static std::expected<Selfie, format::Error> create(std::span<const std::byte> bytes, kernels::Isa isa);

  // `rgb` holds width x height pixels of three bytes; the mask goes to `out`
  // (width x height values in [0, 1]). Width and height are non-zero multiples
  // of 16, else it panics with "net size {w}x{h}" before touching memory.
  void run_sized(std::span<const std::uint8_t> rgb, std::size_t width, std::size_t height, std::span<float> out);

  const Arena& arena() const { return arena_; }

 private:
  Selfie() = default;

  std::vector<float> stem_w_;  // 3 x 3 x 3 x 16
  std::vector<float> stem_b_;  // 16
  std::vector<Pw> pw_;         // 42
  std::vector<Dw> dw_;         // 11
  std::vector<float> up_w_;    // 2 x 2 x 16
  float up_b_ = 0;
  Arena arena_;
  kernels::Isa isa_ = kernels::Isa::Scalar;
};

}  // namespace tinynet::nets::selfie
