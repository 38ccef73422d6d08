// The seeded draw against the published SplitMix64 generator.
#include "core/rng.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using core::rng::Rng;

// The generator adds this to its state on each draw. The sum wraps modulo 2^64, which the state
// `kAllBits` below exercises.
constexpr std::uint64_t kStep = 0x9e3779b97f4a7c15ull;
constexpr std::uint64_t kFirstOutputFromZero = 0xe220a8397b1dcdafull;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllBits = ~std::uint64_t{0};

TEST(RngBelow, TakesExactlyOneStepWhateverTheBound) {
  for (const std::uint64_t state : std::array<std::uint64_t, 4>{0, 1, 0x0123456789abcdef, kAllBits}) {
    for (const std::uint64_t bound : std::array<std::uint64_t, 4>{0, 1, 7, kTopBit}) {
      Rng rng{state};
      const std::uint64_t drawn = rng.below(bound);
      EXPECT_EQ(rng.state, state + kStep) << state << " below " << bound;
      // A bound of 0 is treated like 1: the draw is 0, there is no division by zero, and the state
      // still moves on.
      EXPECT_LT(drawn, std::max<std::uint64_t>(bound, 1)) << state << " below " << bound;
      rng.below(bound);
      EXPECT_EQ(rng.state, state + 2 * kStep) << state << " below " << bound;
    }
  }
}

TEST(RngBelow, IsTheGeneratorsOutputModuloTheBound) {
  struct Row {
    std::uint64_t bound;
    std::uint64_t want;
  };
  // Modulo 2^63 simply clears the top bit, and modulo 2^64 − 1 leaves any output but all ones as
  // it is, so the last row shows the raw output.
  for (const Row& row : {Row{0, 0}, Row{1, 0}, Row{7, kFirstOutputFromZero % 7},
                         Row{kTopBit, kFirstOutputFromZero & ~kTopBit}, Row{kAllBits, kFirstOutputFromZero}}) {
    Rng rng;
    EXPECT_EQ(rng.below(row.bound), row.want) << row.bound;
  }
}

TEST(RngBelow, SameStateSameDraws) {
  Rng a{42};
  a.below(10);
  Rng b = a;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.below(1000), b.below(1000));
  // The second draw from state 0 is the generator's second published output.
  Rng from_zero;
  // Drawn for its step alone: bound 0 returns 0 but advances the state, so the next draw is the
  // second.
  from_zero.below(0);
  EXPECT_EQ(from_zero.below(kAllBits), 0x6e789e6aa1b965f4ull);
}

}  // namespace
