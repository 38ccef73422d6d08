/*
 * Reads a count of seconds from decimal text with at most one leading plus: "+120" gives 120,
 * while "+", "++1" and " 5" give nothing.
 */
#include "base/retry_after.hpp"

#include <algorithm>
#include <limits>

namespace base {

std::optional<std::uint64_t> retry_after_seconds(std::string_view value) {
  if (!std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); })) return std::nullopt;
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::uint64_t seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, as unsigned overflow would wrap silently: after
    // 1844674407370955161 a digit 5 gives exactly the 64-bit maximum, a 6 is refused.
    if (seconds > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    seconds = seconds * 10 + digit;
  }
  return seconds;
}

}  // namespace base
