/*
 * Holds the newest camera frame and counts what arrives; a waiter sleeps until the picture count
 * differs from the one it saw. Clearing drops the frame but leaves both counts.
 */
#include "player/engine/latest_camera.hpp"

namespace player::engine {

std::optional<vcam_core::DecodedFrame> LatestCamera::store(vcam_core::DecodedFrame frame, bool picture) {
  std::optional<vcam_core::DecodedFrame> replaced;
  {
    std::lock_guard lock(mutex_);
    replaced = std::exchange(frame_, std::move(frame));
    frames_.fetch_add(1);
    if (picture) pictures_.fetch_add(1);
  }
  if (picture) changed_.notify_all();
  // The old frame goes to the caller, so its memory is not freed under the lock.
  return replaced;
}

void LatestCamera::clear() {
  std::lock_guard lock(mutex_);
  frame_.reset();
}

std::uint64_t LatestCamera::wait_picture(std::uint64_t seen, std::chrono::nanoseconds timeout) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return pictures_.load() != seen; });
  return pictures_.load();
}

}  // namespace player::engine
