#pragma once
// One motion event due in a frame of a marching model, and the order the
// frame carries its events out in.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace core::march_motion {

// The source of the regular cycle's events, which no move track raised.
inline constexpr std::size_t kCycleSource = std::numeric_limits<std::size_t>::max();

struct MotionEvent {
  float time = 0.0f;                  // beats
  std::size_t source = kCycleSource;  // the move track that raised it
  std::uint32_t occurrence = 0;
  friend bool operator==(const MotionEvent &, const MotionEvent &) = default;
};

// Ascending by time under the IEEE total order of floats, then by source, so
// the regular cycle follows the tracks at the same time. The occurrence
// number takes no part: the sort is stable and keeps such events as given.
void order_motion_events(std::vector<MotionEvent> &events);

}  // namespace core::march_motion
