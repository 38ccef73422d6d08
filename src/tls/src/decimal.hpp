#pragma once
// Unsigned 128-bit millisecond stamps as decimal digits.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace tls::detail {

inline std::string decimal(unsigned __int128 value) {
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  std::ranges::reverse(digits);
  return digits;
}

// Digits only; nothing when empty, not all digits, or above 2^128 - 1.
inline std::optional<unsigned __int128> parse_decimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  constexpr auto kMax = ~static_cast<unsigned __int128>(0);
  unsigned __int128 value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<unsigned>(c - '0');
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace tls::detail
