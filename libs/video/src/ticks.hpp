#pragma once
// Converting media-timescale values to 100 ns units, rounded to the nearest
// unit (halves up) in 128-bit arithmetic with floor division, so negative
// times round the same way as positive ones.
#include <cstdint>
#include <limits>

namespace video::mp4 {

using Int128 = __int128;

inline constexpr Int128 kTicksPerSecond = 10'000'000;

inline Int128 floor_div(Int128 a, Int128 b) {
  const Int128 q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// floor((value × 10,000,000 + floor(timescale / 2)) / timescale); `timescale` > 0.
inline Int128 to_ticks(Int128 value, std::uint32_t timescale) {
  return floor_div(value * kTicksPerSecond + timescale / 2, timescale);
}

inline std::int64_t clamp_i64(Int128 value) {
  constexpr Int128 lo = std::numeric_limits<std::int64_t>::min();
  constexpr Int128 hi = std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(value < lo ? lo : value > hi ? hi : value);
}

}  // namespace video::mp4
