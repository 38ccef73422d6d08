/*
 * Fetches the named tensors in the order of the specs, which lets callers hand them out by
 * position.
 */
#include "tinynet/nets/tensor_spec.hpp"

namespace tinynet::nets {

std::expected<std::vector<std::vector<float>>, format::Error> load_tensors(const format::Weights& weights,
                                                                          std::span<const TensorSpec> specs) {
  std::vector<std::vector<float>> tensors;
  tensors.reserve(specs.size());
  for (const TensorSpec& spec : specs) {
    auto tensor = weights.get(spec.name, spec.shape);
    // The first failed lookup ends the load, so a caller gets either one tensor per spec or an
    // error.
    if (!tensor) return std::unexpected(std::move(tensor.error()));
    tensors.push_back(std::move(*tensor));
  }
  return tensors;
}

}  // namespace tinynet::nets
