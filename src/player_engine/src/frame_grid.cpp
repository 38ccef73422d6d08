/*
 * Keeps output frames on an even time grid: due() tells when the next frame is expected, and
 * advance() steps on or restarts the grid after a delay.
 */
#include "player_engine/loop/frame_grid.hpp"

namespace player_engine {
namespace {

constexpr std::uint64_t kSecondNs = 1'000'000'000;

// Multiplying before dividing keeps rounding from adding up. At rate 30, count 1 is due 33,333,333
// ns after start and count 3 exactly 100,000,000 ns after it.
base::Clock::Instant at(const FrameGrid& g, std::uint64_t frame_ns_times_rate) {
  return g.start + base::Clock::Duration(static_cast<std::int64_t>(frame_ns_times_rate / g.rate));
}

}  // namespace

base::Clock::Instant FrameGrid::due() const { return at(*this, count * kSecondNs); }

void FrameGrid::advance(base::Clock::Instant now) {
  const base::Clock::Instant this_due = due();
  const base::Clock::Instant next = at(*this, count * kSecondNs + kSecondNs);
  // Less than one period late keeps the grid. Otherwise it restarts at now with the next frame one
  // period away, so missed frames are not made up in a burst.
  if (now - this_due < next - this_due) {
    ++count;
  } else {
    start = now;
    count = 1;
  }
}

}  // namespace player_engine
