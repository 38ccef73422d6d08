#pragma once
// The frosted-glass grain: 64 × 64 signed bytes from a fixed xorshift
// sequence, computed at compile time (nothing to build or destroy at run time).
#include <array>
#include <cstdint>

namespace stage_overlay::grain {

inline constexpr std::uint32_t kSeed = 0x9E3779B9u;

// The 32-bit xorshift step (13 left, 17 right, 5 left).
constexpr std::uint32_t xorshift(std::uint32_t x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

constexpr std::array<std::int8_t, 4096> make_grain() {
  std::array<std::int8_t, 4096> table{};
  std::uint32_t state = kSeed;
  for (auto& entry : table) {
    state = xorshift(state);
    entry = static_cast<std::int8_t>(static_cast<std::uint8_t>(state >> 24));
  }
  return table;
}

// Row-major, 64 entries a row.
inline constexpr std::array<std::int8_t, 4096> GRAIN = make_grain();

}  // namespace stage_overlay::grain
