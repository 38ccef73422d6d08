#pragma once
// A net's weight tensors by name and shape, in the order the net loads them:
// one table per net, used by its constructor and by the weights generator.
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tinynet/format.hpp"

namespace tinynet::nets {

struct TensorSpec {
  std::string name;
  format::Shape shape;
};

// Every tensor of `specs` in order; the first failing lookup decides the error.
std::expected<std::vector<std::vector<float>>, format::Error> load_tensors(const format::Weights& weights,
                                                                          std::span<const TensorSpec> specs);

}  // namespace tinynet::nets
