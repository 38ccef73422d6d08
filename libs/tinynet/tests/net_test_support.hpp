#pragma once
// Weights files for the net tests, written from the nets' own tables.
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "tinynet/nets/tensor_spec.hpp"
#include "tinynet/zqn1_writer.hpp"

namespace tinynet::nets::testing_support {

// Every tensor of `table` filled by `value(name, index)`; `edit` may change
// the list before it is written (drop or reshape tensors).
inline std::vector<std::byte> weights_file(
    const std::vector<TensorSpec>& table, const std::function<float(const std::string&, std::size_t)>& value,
    const std::function<void(std::vector<format::NamedTensor>&)>& edit = {}) {
  std::vector<format::NamedTensor> tensors;
  for (const TensorSpec& spec : table) {
    std::size_t count = 1;
    for (const auto dim : spec.shape) count *= dim;
    std::vector<float> data(count);
    for (std::size_t i = 0; i < count; ++i) data[i] = value(spec.name, i);
    tensors.push_back({spec.name, spec.shape, std::move(data)});
  }
  if (edit) edit(tensors);
  return format::write_zqn1(tensors, format::Dtype::F32);
}

// Small random weights: each value uniform in [-amplitude, amplitude].
inline std::vector<std::byte> random_weights(const std::vector<TensorSpec>& table, std::uint32_t seed,
                                             float amplitude) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-amplitude, amplitude);
  return weights_file(table, [&](const std::string&, std::size_t) { return dist(gen); });
}

inline std::vector<std::uint8_t> random_rgb(std::size_t pixels, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> dist(0, 255);
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (auto& b : rgb) b = static_cast<std::uint8_t>(dist(gen));
  return rgb;
}

}  // namespace tinynet::nets::testing_support
