/*
 * Sorts events by time, then by source, keeping the given order where both match; the total order
 * covers NaN times.
 */
#include "core/motion_event.hpp"

#include <algorithm>
#include <compare>

namespace core::march_motion {

void order_motion_events(std::vector<MotionEvent> &events) {
  std::ranges::stable_sort(events, [](const MotionEvent &a, const MotionEvent &b) {
    if (const auto by_time = std::strong_order(a.time, b.time); by_time != 0) return by_time < 0;
    return a.source < b.source;
  });
}

}  // namespace core::march_motion
