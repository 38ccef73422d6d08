#pragma once
// Conversions that never invoke undefined behaviour.
#include <cmath>
#include <concepts>
#include <limits>
#include <utility>

namespace base {

// Float to integer: saturates at the target's limits, NaN gives 0, and the
// fraction is dropped (towards zero).
template <std::integral To, std::floating_point From>
constexpr To saturate_cast(From value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<From>(std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
  // max() may round up when converted to From; compare with >= so the boundary saturates too.
  if (value >= static_cast<From>(std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
  return static_cast<To>(value);
}

// Integer to integer: clamps into the target's range.
template <std::integral To, std::integral From>
constexpr To saturate_cast(From value) {
  if (std::cmp_less(value, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
  if (std::cmp_greater(value, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
  return static_cast<To>(value);
}

}  // namespace base
