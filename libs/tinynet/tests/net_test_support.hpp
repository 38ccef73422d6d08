#pragma once
// Weights files for the net tests, written from the nets' own tables.
#include <cmath>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "tinynet/nets/tensor_spec.hpp"
#include "tinynet/zqn1_writer.hpp"

namespace tinynet::nets::testing_support {

// Every tensor of `table` filled by `fill`; `edit` may change the list before
// it is written (drop or reshape tensors).
inline std::vector<std::byte> weights_file(
    const std::vector<TensorSpec>& table, const std::function<void(const TensorSpec&, std::vector<float>&)>& fill,
    const std::function<void(std::vector<format::NamedTensor>&)>& edit = {}) {
  std::vector<format::NamedTensor> tensors;
  for (const TensorSpec& spec : table) {
    std::size_t count = 1;
    for (const auto dim : spec.shape) count *= dim;
    std::vector<float> data(count, 0.0f);
    fill(spec, data);
    tensors.push_back({spec.name, spec.shape, std::move(data)});
  }
  if (edit) edit(tensors);
  return format::write_zqn1(tensors, format::Dtype::F32);
}

// Small random weights, uniform in [-gain, gain] / sqrt(inputs of one output)
// so that values keep their scale through a deep net; biases in [-gain, gain] / 4.
inline std::vector<std::byte> random_weights(const std::vector<TensorSpec>& table, std::uint32_t seed, float gain) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  return weights_file(table, [&](const TensorSpec& spec, std::vector<float>& data) {
    double fan_in = 1;
    for (std::size_t d = 0; d + 1 < spec.shape.size(); ++d) fan_in *= static_cast<double>(spec.shape[d]);
    const float amplitude = spec.shape.size() <= 1 ? gain / 4 : static_cast<float>(gain / std::sqrt(fan_in));
    for (float& v : data) v = dist(gen) * amplitude;
  });
}

inline std::vector<std::uint8_t> random_rgb(std::size_t pixels, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> dist(0, 255);
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (auto& b : rgb) b = static_cast<std::uint8_t>(dist(gen));
  return rgb;
}

}  // namespace tinynet::nets::testing_support
