#pragma once
// Writes ZQN1 weights files: the header, the table right after it, and each
// tensor's data at the next multiple of 64 bytes, gaps and tail zero-filled.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tinynet/format.hpp"

namespace tinynet::format {

enum class Dtype : std::uint32_t { F32 = 0, F16 = 1 };

struct NamedTensor {
  std::string name;
  Shape dims;               // 0 to 4 sizes, each below 2^32
  std::vector<float> data;  // product of dims elements
};

// Round to nearest, ties to even; overflow gives infinity, NaN stays NaN.
std::uint16_t narrow_half(float value);

// Panics when a tensor's dims or data break the format's rules.
std::vector<std::byte> write_zqn1(std::span<const NamedTensor> tensors, Dtype dtype);

}  // namespace tinynet::format
