// The background grid's swap walk and the glide of its mix weights.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "core/bggrid.hpp"

namespace {

using core::bggrid::BgGrid;
using core::bggrid::GridSwap;
using core::bggrid::swap_target;
using core::bggrid::SwapTarget;

BgGrid swapping(std::array<std::uint32_t, 2> bars, float share = 0.4f) {
  BgGrid grid;
  grid.mode = core::bggrid::BgMode::Swap;
  grid.swap_bars = bars;
  grid.swap_share = share;
  return grid;
}

struct SwapSegment {
  float start;
  float end;
  bool swap;
};

// The segments through `last_beat`, read off at every bar line (segments last
// whole bars).
std::vector<SwapSegment> segments(std::uint64_t seed, const BgGrid& grid, float last_beat) {
  std::vector<SwapSegment> found;
  for (float beat = 0.0f; beat <= last_beat; beat += 4.0f) {
    const SwapTarget target = swap_target(seed, grid, beat);
    if (found.empty() || found.back().start != target.start) {
      if (!found.empty()) found.back().end = target.start;
      found.push_back({target.start, -1.0f, target.swap});
    }
  }
  found.pop_back();  // its end lies beyond the last beat
  return found;
}

TEST(BgGridSwap, SegmentLengthsAreTheMultiplesOf8BarsInTheRange) {
  const struct {
    std::array<std::uint32_t, 2> bars;
    std::set<float> beats;
  } cases[] = {
      {{8, 32}, {32.0f, 64.0f, 96.0f, 128.0f}},
      {{4, 6}, {16.0f}},
      {{0, 0}, {4.0f}},  // refused by the check; walked as [1, 1]
      {{12, 20}, {64.0f}},
  };
  for (const auto& c : cases) {
    std::set<float> seen;
    for (std::uint64_t seed = 0; seed < 40; ++seed)
      for (const SwapSegment& s : segments(seed, swapping(c.bars), 1024.0f)) seen.insert(s.end - s.start);
    EXPECT_EQ(seen, c.beats) << c.bars[0] << ".." << c.bars[1];
  }
}

TEST(BgGridSwap, SwapsNeverTouchAndNeverOpenTheShow) {
  for (const float share : {0.4f, 1.0f}) {
    int swaps = 0;
    for (std::uint64_t seed = 0; seed < 100; ++seed) {
      const auto walk = segments(seed * 0x9E3779B97F4A7C15ull, swapping({8, 16}, share), 1024.0f);
      ASSERT_GT(walk.size(), 3u);
      EXPECT_FALSE(walk[0].swap) << seed;
      EXPECT_EQ(walk[0].start, 0.0f);
      for (std::size_t i = 1; i < walk.size(); ++i) {
        EXPECT_FALSE(walk[i - 1].swap && walk[i].swap) << seed << " at " << walk[i].start;
        // With every chance taken, swaps alternate with plain segments.
        if (share == 1.0f) {
          EXPECT_NE(walk[i - 1].swap, walk[i].swap) << seed;
        }
        swaps += walk[i].swap;
      }
    }
    EXPECT_GT(swaps, 100) << share;
  }
  for (std::uint64_t seed = 0; seed < 100; ++seed) {
    for (const SwapSegment& s : segments(seed, swapping({8, 32}, 0.0f), 1024.0f)) EXPECT_FALSE(s.swap) << seed;
  }
}

TEST(BgGridSwap, EveryBeatOfASegmentHasOneAnswer) {
  const BgGrid grid = swapping({8, 32}, 0.5f);
  for (std::uint64_t seed = 0; seed < 10; ++seed) {
    for (const SwapSegment& s : segments(seed, grid, 2048.0f)) {
      const SwapTarget want{s.swap, s.start};
      for (const float beat : {s.start, s.start + 0.25f, (s.start + s.end) / 2.0f, s.end - 0.5f})
        EXPECT_EQ(swap_target(seed, grid, beat), want) << seed << " at " << beat;
    }
  }
  // Before the show and at a beat that is not a number: the first segment,
  // or the last one the walk reaches.
  EXPECT_EQ(swap_target(3, grid, -100.0f), (SwapTarget{false, 0.0f}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(swap_target(3, grid, nan), swap_target(3, grid, std::numeric_limits<float>::infinity()));
}

TEST(GridSwapGlide, ACueGlidesFromTheNextBarLineOverOneBeat) {
  GridSwap swap = GridSwap::held({1.0f, 0.0f});
  EXPECT_EQ(swap.at(0.0f), (std::array{1.0f, 0.0f}));
  swap.cue(5.0f, {0.0f, 0.8f});
  EXPECT_EQ(swap.start, 8.0f);
  for (const float before : {5.0f, 7.0f, 8.0f}) EXPECT_EQ(swap.at(before), (std::array{1.0f, 0.0f})) << before;
  EXPECT_EQ(swap.at(8.5f), (std::array{0.5f, 0.4f}));
  EXPECT_EQ(swap.at(9.0f), (std::array{0.0f, 0.8f}));
  EXPECT_EQ(swap.at(100.0f), (std::array{0.0f, 0.8f}));

  // The same pair again does not restart the glide.
  const GridSwap gliding = swap;
  swap.cue(8.25f, {0.0f, 0.8f});
  EXPECT_EQ(swap, gliding);

  // A new pair halfway starts from where the glide stands at the next bar
  // line; a cue on a bar line starts there.
  swap.cue(8.5f, {1.0f, 1.0f});
  EXPECT_EQ(swap.start, 12.0f);
  EXPECT_EQ(swap.from, (std::array{0.0f, 0.8f}));
  swap.cue(16.0f, {0.0f, 0.0f});
  EXPECT_EQ(swap.start, 16.0f);
  EXPECT_EQ(swap.from, (std::array{1.0f, 1.0f}));
}

TEST(GridSwapGlide, TheResetStateRestsAtItsPair) {
  const GridSwap held = GridSwap::held({0.3f, 0.7f});
  EXPECT_EQ(held.from, held.to);
  EXPECT_EQ(held.start, -std::numeric_limits<float>::infinity());
  for (const float beat : {-1e30f, 0.0f, 1e30f}) EXPECT_EQ(held.at(beat), (std::array{0.3f, 0.7f})) << beat;
}

}  // namespace
