#pragma once
// What the world director's walks share: the phrase draw over a [min, max]
// bar pair, the key of a segment boundary's draws, beats as bars and the
// length of a flight.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/splitmix.hpp"

namespace core::world_director {

// Mixed with a segment boundary's bar to seed the draws taken there.
inline constexpr std::uint64_t kSegmentKey = 0x5EEDD1EC;

// A length in phrases of 4 bars from the [min, max] bar pair: from
// ceil(min / 4) to floor(max / 4), at least 1. A draw is taken from
// `draws` only when the range leaves a choice.
inline std::uint32_t phrase_draw(const std::array<std::uint32_t, 2>& bars, std::uint64_t& draws) {
  const std::uint32_t low = bars[0] / 4 + (bars[0] % 4 != 0 ? 1 : 0);
  const std::uint32_t lo = std::max<std::uint32_t>(1, low);
  const std::uint32_t hi = std::max<std::uint32_t>(1, bars[1] / 4);
  if (low > hi) return lo;
  return lo + static_cast<std::uint32_t>(next_draw(draws) % (hi - lo + 1));
}

// A beat as a bar count, at least 0 (not a number counts as 0).
inline float bars_of(float beat) { return std::fmax(0.0f, beat / 4.0f); }

// A flight's length in bars, 1 to 2 (not a number counts as 1).
inline float flight_bars(float travel_bars) { return std::fmin(2.0f, std::fmax(1.0f, travel_bars)); }

}  // namespace core::world_director
