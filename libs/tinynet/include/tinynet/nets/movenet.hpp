#pragma once
// The single-person pose net: a 192 x 192 RGB picture in, 17 body keypoints
// out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "tinynet/format.hpp"
#include "tinynet/kernels/isa.hpp"
#include "tinynet/nets/arena.hpp"
#include "tinynet/nets/layers.hpp"
#include "tinynet/nets/tensor_spec.hpp"
#include "tinynet/pool.hpp"

namespace tinynet::nets::movenet {

using Pw = selfie::Pw;
using Dw = selfie::Dw;

inline constexpr std::size_t kSide = 192;  // input pixels a side
inline constexpr std::size_t kGrid = 48;   // head cells a side
inline constexpr std::size_t kCells = kGrid * kGrid;
inline constexpr std::size_t kKeypoints = 17;

// Fractions of the input picture; score in [0, 1].
struct Keypoint {
  float y = 0;
  float x = 0;
  float score = 0;
  bool operator==(const Keypoint&) const = default;
};

using Keypoints = std::array<Keypoint, kKeypoints>;

// The 149 weight tensors in load order: pointwise layers 0 to 48 (stored
// shapes), depthwise layers 0 to 23, the stem, the centre weights.
std::vector<TensorSpec> tensor_table();

// The keypoints from the four head outputs, each 48 x 48 cells with a fixed
// stride (their length / 2,304); `heat` (48 x 48 x 17) receives the keypoint
// probabilities.
Keypoints decode(std::span<const float> centre, std::span<const float> heatmaps, std::span<const float> offsets,
                 std::span<const float> regression, std::span<const float> center_w, std::span<float> heat);

class Movenet {
 public:
  // `threads` counts the caller: threads - 1 pool workers.
  static std::expected<Movenet, format::Error> create(std::span<const std::byte> bytes, kernels::Isa isa,
                                                      std::size_t threads);

  // `rgb` is exactly 192 x 192 x 3 bytes.
  Keypoints run(std::span<const std::uint8_t> rgb);

 private:
  Movenet() = default;

  std::unique_ptr<pool::Pool> pool_;
  std::vector<float> stem_w_;  // 3 x 3 x 3 x 32
  std::vector<float> stem_b_;  // 32
  std::vector<Pw> pw_;         // 49, output channels raised to multiples of 8
  std::vector<Dw> dw_;         // 24
  std::vector<float> center_w_;
  std::vector<float> heat_;
  selfie::Arena arena_;
  kernels::Isa isa_ = kernels::Isa::Scalar;
};

}  // namespace tinynet::nets::movenet
