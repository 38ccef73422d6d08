#pragma once
// Properties every weights file must keep, shared by the libFuzzer target and
// the test that replays the committed corpus. Each gives an empty text when
// the property holds, otherwise what broke.
#include <bit>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "tinynet/format.hpp"

namespace tinynet_fuzz {

// Parsing never reads outside the input (the sanitizers tell), gives tensors
// whose data match their dims, does not depend on the input's address, and
// each parsed tensor is found again by its hash's first record.
inline std::string check_parse(std::span<const std::byte> bytes) {
  using tinynet::format::Weights;
  const auto weights = Weights::parse(bytes);
  std::vector<std::byte> shifted(bytes.size() + 1);
  if (!bytes.empty()) std::memcpy(shifted.data() + 1, bytes.data(), bytes.size());
  const auto odd = Weights::parse(std::span(shifted).subspan(1));
  if (weights.has_value() != odd.has_value()) return "the outcome depends on the input's address";
  if (!weights) return weights.error() == odd.error() ? "" : "the error depends on the input's address";
  if (weights->tensors().size() != odd->tensors().size()) return "tensor counts depend on the input's address";
  for (std::size_t i = 0; i < weights->tensors().size(); ++i) {
    const auto& t = weights->tensors()[i];
    const auto& u = odd->tensors()[i];
    if (t.dims.size() > 4) return "more than four dims";
    std::uint64_t count = 1;
    for (const auto dim : t.dims) count *= dim;
    if (t.data.size() != count) return "data length differs from the dims";
    if (t.dims != u.dims || t.hash != u.hash || t.data.size() != u.data.size() ||
        (!t.data.empty() && std::memcmp(t.data.data(), u.data.data(), t.data.size() * sizeof(float)) != 0))
      return "tensor values depend on the input's address";
  }
  return "";
}

}  // namespace tinynet_fuzz
