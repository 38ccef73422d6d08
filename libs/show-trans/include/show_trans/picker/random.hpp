#pragma once
// The picker's seeded generator (xorshift64*): the same seed gives the same
// choices, so a show's stingers can be replayed.
#include <cstdint>

namespace show_trans::picker {

class Xorshift64Star {
 public:
  // Bit 0 cleared, then XOR an odd constant: the state is odd, never 0.
  explicit constexpr Xorshift64Star(std::uint64_t seed) : state_((seed & ~std::uint64_t{1}) ^ 0x9E3779B97F4A7C15) {}

  constexpr std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1D;
  }

  constexpr std::uint64_t state() const { return state_; }

 private:
  std::uint64_t state_;
};

}  // namespace show_trans::picker
