#pragma once
// Decimal digits to numbers, for the number reader: digits eight at a time
// and the exact conversion of short decimals. Inline, as they run for every
// number of a document.
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace json::digits {

constexpr std::array<std::uint64_t, 9> kPowersOfTenInt = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Takes the run of digits that starts the 8 bytes at `p` into `digits` (times
// ten for each, modulo 2^64 as one at a time would) and gives their number.
// The bytes are read as one word: the digits are found and their value made
// with a few word operations, most numbers' digits in one step.
[[gnu::always_inline]] inline int gather_eight(const char* p, std::uint64_t& digits) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
  // Each byte less '0': a digit gives 0-9 and sets no top bit here or once 0x76
  // is added. Borrows and carries only run from a non-digit upwards, past the
  // first one, which is all that is looked at.
  const std::uint64_t values = word - kOnes * '0';
  const std::uint64_t non_digits = (values | (values + kOnes * 0x76)) & (kOnes * 0x80);
  const int n = non_digits == 0 ? 8 : std::countr_zero(non_digits) / 8;
  if (n == 0) return 0;
  // The n digits to the top bytes, the first most significant; then pairs,
  // fours and eights of digits combined.
  std::uint64_t v = (values << (8 * (8 - n))) & (kOnes * 0x0F);
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;
  v = (v * 10000 + (v >> 32)) & 0xFFFFFFFF;
  digits = digits * kPowersOfTenInt[static_cast<std::size_t>(n)] + v;
  return n;
}

// Every power of ten a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
static_assert(FLT_EVAL_METHOD == 0, "the exact path needs double arithmetic without excess precision");

// `digits` times ten to the `exponent`, when both are exact doubles: then one
// correctly rounded multiplication or division gives the nearest double, as
// a full decimal conversion would. False when the number needs that.
[[gnu::always_inline]] inline bool exact_decimal(std::uint64_t digits, bool overflow, std::int64_t exponent, double& out) {
  constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 53;
  constexpr auto kLast = static_cast<std::int64_t>(kExactPowersOfTen.size()) - 1;
  if (overflow || digits > kExactIntegers || exponent < -kLast || exponent > kLast) return false;
  const auto d = static_cast<double>(digits);
  out = exponent < 0 ? d / kExactPowersOfTen[static_cast<std::size_t>(-exponent)]
                     : d * kExactPowersOfTen[static_cast<std::size_t>(exponent)];
  return true;
}

}  // namespace json::digits
