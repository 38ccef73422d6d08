#pragma once
// The seeded draw of the renderer's procedural builders: counts and choices
// that come out the same for the same seed on every run and machine.
#include <algorithm>
#include <cstdint>

#include "core/splitmix.hpp"

namespace core::rng {

// A generator is its one word of state: copying it copies its future draws.
struct Rng {
  std::uint64_t state = 0;

  // A number below `n` (0 when `n` is 0). Every call takes exactly one step,
  // whatever the bound. A plain remainder with no rejection: for a bound that
  // does not divide 2^64 the smaller results are very slightly more likely.
  constexpr std::uint64_t below(std::uint64_t n) {
    return next_draw(state) % std::max<std::uint64_t>(n, 1);
  }

  friend bool operator==(const Rng&, const Rng&) = default;
};

}  // namespace core::rng
