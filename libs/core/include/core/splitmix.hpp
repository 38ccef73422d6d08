#pragma once
// The mixing step behind every seeded choice of the stage logic: the same
// seed and music position give the same choice on every run and machine.
#include <cstdint>

namespace show_core {

// What one SplitMix64 step adds to the state.
inline constexpr std::uint64_t kSplitMixStep = 0x9E3779B97F4A7C15ull;

// The output of one SplitMix64 step from the state `z`; all arithmetic wraps
// at 64 bits.
constexpr std::uint64_t splitmix64(std::uint64_t z) {
  z += kSplitMixStep;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace show_core
