#pragma once
// A fixed-rate grid of due times: frame n is due at start + n x 1e9 / rate ns.
#include <cstdint>

#include "base/clock.hpp"

namespace player_engine {

struct FrameGrid {
  std::uint64_t count = 0;
  std::uint64_t rate = 60;  // frames a second; never 0
  base::Clock::Instant start{};

  // The due time of frame `count`.
  base::Clock::Instant due() const;
  // Counts on when `now` is less than one step past the due time; otherwise
  // re-bases: the grid starts at `now` with frame 1 next.
  void advance(base::Clock::Instant now);
};

}  // namespace player_engine
