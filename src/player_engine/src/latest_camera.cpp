/*
 * Holds the newest frame of one camera together with counters, so readers can tell a new frame
 * from one they have seen, and wakes waiters when a picture arrives.
 */
#include "player_engine/latest_camera.hpp"

namespace player_engine {

// Hands the old frame back, so it is released or reused outside the lock. The count rises under
// the same lock as the swap, which keeps frame and number together for whoever holds it.
std::optional<vcam_core::DecodedFrame> LatestCamera::store(vcam_core::DecodedFrame frame, bool picture) {
  std::optional<vcam_core::DecodedFrame> replaced;
  {
    std::lock_guard lock(mutex_);
    replaced = std::exchange(frame_, std::move(frame));
    frames_.fetch_add(1);
    if (picture) pictures_.fetch_add(1);
  }
  if (picture) changed_.notify_all();
  return replaced;
}

// The counters stay as they are and no waiter is notified.
void LatestCamera::clear() {
  std::lock_guard lock(mutex_);
  frame_.reset();
}

bool LatestCamera::wait(base::Clock& clock, base::Clock::Instant until, std::stop_token stop,
                        const std::function<bool()>& woken) const {
  std::unique_lock lock(mutex_);
  return clock.wait_until(lock, changed_, until, std::move(stop), woken);
}

}  // namespace player_engine
