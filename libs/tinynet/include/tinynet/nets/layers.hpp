#pragma once
// The loaded layers the nets are made of, and how a layer is cut into parts
// for a worker pool.
#include <cstddef>
#include <vector>

namespace tinynet::nets::selfie {

// Pointwise layer: weights hold cin rows of cout floats.
struct Pw {
  std::vector<float> weights;
  std::vector<float> bias;
  std::size_t cin = 0;
  std::size_t cout = 0;
};

// Depthwise layer: weights are k x k x c (kernel row, kernel column, channel).
struct Dw {
  std::vector<float> weights;
  std::vector<float> bias;
  std::size_t k = 0;
  std::size_t c = 0;
  std::size_t stride = 1;
};

}  // namespace tinynet::nets::selfie

namespace tinynet::nets {

struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Part `part` of `parts` over [0, total): each part ceil(total / parts)
// rounded up to a whole number of `multiple`; the last parts may be shorter
// or empty.
Range split_range(std::size_t total, std::size_t parts, std::size_t multiple, std::size_t part);

}  // namespace tinynet::nets
