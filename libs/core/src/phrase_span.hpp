#pragma once
// The face worlds' walks draw whole phrases from a [min, max] bar pair with
// both ends rounded down: from floor(min / 4), at least 1, to floor(max / 4).
#include <algorithm>
#include <array>
#include <cstdint>

namespace core {

struct PhraseSpan {
  std::uint64_t lo;    // the fewest phrases
  std::uint64_t span;  // how many counts there are to draw from, at least 1

  // lo plus a draw among the counts.
  std::uint64_t pick(std::uint64_t draw) const { return lo + draw % span; }
};

inline PhraseSpan phrase_span(const std::array<std::uint32_t, 2>& bars) {
  const std::uint32_t lo = std::max<std::uint32_t>(1, bars[0] / 4);
  return {lo, (bars[1] / 4 > lo ? bars[1] / 4 - lo : 0) + 1u};
}

}  // namespace core
