#pragma once
// A fixed-rate grid of due times: frame n is due at start + n x 1e9 / rate ns.
#include <cstdint>

#include "player/clock/clock.hpp"

namespace player::engine {

struct FrameGrid {
  std::uint64_t count = 0;
  std::uint64_t rate = 60;  // frames a second; never 0
  clock::Instant start{};

  // The due time of frame `count`.
  clock::Instant due() const;
  // Counts on when `now` is less than one step past the due time; otherwise
  // re-bases: the grid starts at `now` with frame 1 next.
  void advance(clock::Instant now);
};

}  // namespace player::engine
