/*
 * Checks the background grid's settings, replays its seeded swap schedule and glides a pair of
 * values to a new target. swap_target walks the segments from beat 0 on each call, so beats can be
 * asked in any order. GridSwap does hold state: `cue` sets the two ends and the start of a glide,
 * and `at` reads the blend between them.
 */
#include "core/bggrid.hpp"

#include <algorithm>
#include <cmath>

#include "checks.hpp"
#include "core/curves.hpp"
#include "core/splitmix.hpp"

namespace core::bggrid {

using checks::fail;
using checks::within;

std::expected<void, std::string> BgGrid::validate() const {
  if (!within(visible, 0.0f, 1.0f)) return fail("bg_grid visible must be 0..1");
  // Stated as what must hold and then negated, so a NaN distance or cell count fails too.
  if (!(distance > 0.0f && cells[0] >= 1.0f && cells[1] >= 1.0f))
    return fail("bg_grid distance must be > 0 and cells >= 1");
  if (!(swap_bars[0] >= 1 && swap_bars[0] <= swap_bars[1]))
    return fail("bg_grid swap_bars must be [min, max] with 0 < min <= max");
  if (!within(swap_share, 0.0f, 1.0f)) return fail("bg_grid swap_share must be 0..1");
  return {};
}

namespace {

constexpr std::uint64_t kLengthStepBars = 8;
constexpr std::uint64_t kLastSegment = 100001;
constexpr std::uint64_t kBeatsPerBar = 4;

// The segment lengths in bars: the multiples of 8 within [lo, hi] in
// increasing order, or lo alone when none fits.
struct Lengths {
  std::uint64_t first = 0;
  std::uint64_t count = 1;
  std::uint64_t step = 0;

  static Lengths of(const std::array<std::uint32_t, 2>& bars) {
    const std::uint64_t lo = std::max<std::uint64_t>(bars[0], 1);
    const std::uint64_t hi = std::max<std::uint64_t>(bars[1], lo);
    // Rounds lo up to a multiple of 8: for 10 to 30 bars this is 16, and the count (30 - 16) / 8 +
    // 1 = 2 stands for 16 and 24.
    const std::uint64_t multiple = (lo + kLengthStepBars - 1) / kLengthStepBars * kLengthStepBars;
    if (multiple > hi) return {lo, 1, 0};
    return {multiple, (hi - multiple) / kLengthStepBars + 1, kLengthStepBars};
  }
  // The length, in beats, that the draw `d` picks.
  std::uint64_t beats(float d) const {
    // The remainder keeps the number in range even if rounding brings the product up to `count`.
    const auto number = static_cast<std::uint64_t>(std::floor(d * static_cast<float>(count))) % count;
    return (first + number * step) * kBeatsPerBar;
  }
};

float draw(std::uint64_t seed, std::uint64_t key) { return unit_float(splitmix_mix(seed ^ (key * kSplitMixStep))); }

}  // namespace

SwapTarget swap_target(std::uint64_t seed, const BgGrid& grid, float beat) {
  const Lengths lengths = Lengths::of(grid.swap_bars);
  const double x = beat;
  std::uint64_t end = lengths.beats(unit_float(splitmix_mix(seed)));
  SwapTarget segment;
  // Segment k takes its length from key 2k and its swap from key 2k + 1, so the two draws stay
  // apart. The cap on k ends the walk for an infinite or NaN beat, which no `end` ever passes.
  for (std::uint64_t k = 1; k <= kLastSegment && !(static_cast<double>(end) > x); ++k) {
    const std::uint64_t start = end;
    end = start + lengths.beats(draw(seed, 2 * k));
    // A swap needs an unswapped segment before it, so two swapped segments never follow each
    // other, and the first segment is never swapped.
    segment = {!segment.swap && grid.swap_share > draw(seed, 2 * k + 1), static_cast<float>(start)};
  }
  return segment;
}

std::array<float, 2> GridSwap::at(float beat) const {
  const float w = smooth(beat - start);
  return {from[0] + (to[0] - from[0]) * w, from[1] + (to[1] - from[1]) * w};
}

void GridSwap::cue(float beat, std::array<float, 2> pair) {
  // Cueing the current target again leaves a running glide alone.
  if (pair == to) return;
  const float bar_line = std::ceil(beat / 4.0f) * 4.0f;
  // Read before `to` and `start` change, because `at` uses both: the new glide sets out from where
  // the old one will stand on that bar line. A cue at beat 5.5 starts at beat 8.
  from = at(bar_line);
  to = pair;
  start = bar_line;
}

}  // namespace core::bggrid
