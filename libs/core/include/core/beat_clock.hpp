#pragma once
// The beat clock of the stage logic: a beat is a float counting beats from
// the start of the show, a bar is 4 beats and a phrase 4 bars. Bars are
// counted in unsigned 32 bits.
#include <cmath>
#include <cstdint>

#include "base/numeric.hpp"

namespace core {

// The top of the bar range. Every schedule replayed from bar 0 answers a bar
// from here on (an infinite beat included) at once, as it answers bar 0: no
// 32-bit bar lies beyond it, so a walk up to it would never end.
inline constexpr std::uint32_t kTopBar = 4294967040u;

// The bar count `bars` truncated to 32 bits: 4294967295 above 4294967040.0
// (the largest float below 2^32), 0 for a negative count or not a number.
constexpr std::uint32_t bar(float bars) { return base::saturate_cast<std::uint32_t>(bars); }

// The bar that holds `beat`: floor(beat / 4), saturating as `bar`.
inline std::uint32_t bar_of_beat(float beat) { return bar(std::floor(beat / 4.0f)); }

}  // namespace core
