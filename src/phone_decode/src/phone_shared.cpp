/*
 * Publishes pictures from the decoder to readers under one mutex per store. Storing raises the
 * sequence number and wakes the waiters, who compare that number rather than trust the wake-up.
 */
#include "phone_decode/phone_shared.hpp"

namespace phone_decode {

using Steady = std::chrono::steady_clock;

std::optional<Steady::time_point> PhoneShared::last_frame() const {
  std::lock_guard lock(mutex_);
  return published_.at;
}

std::optional<Newer> PhoneShared::wait_newer(std::uint64_t last_seq, std::chrono::nanoseconds timeout) const {
  std::unique_lock lock(mutex_);
  const auto start = Steady::now();
  while (published_.seq == last_seq) {
    // Each round waits only for what is left of the timeout, so repeated wake-ups cannot stretch
    // it.
    const auto elapsed = Steady::now() - start;
    if (elapsed >= timeout) break;
    // A spurious wake-up or an early signal just comes round again.
    cv_.wait_for(lock, timeout - elapsed);
  }
  if (published_.seq == last_seq) return std::nullopt;
  return Newer{published_.seq, published_.size};
}

void PhoneShared::clear() {
  // Declared outside the locked block, so the surface is released only after the mutex is.
  std::optional<PhoneFrame> old;
  {
    std::lock_guard lock(mutex_);
    published_.at.reset();
    old.swap(published_.frame);
  }
}

void PhoneShared::store(camcore::SurfaceLease surface, Size size) {
  std::optional<PhoneFrame> old;
  {
    std::lock_guard lock(mutex_);
    stats.decoded.fetch_add(1, std::memory_order_relaxed);
    ++published_.seq;
    published_.size = size;
    published_.at = Steady::now();
    cv_.notify_all();
    old = std::exchange(published_.frame, PhoneFrame{std::move(surface), size.width, size.height});
  }
}

std::shared_ptr<PhoneShared> lane_share(const std::shared_ptr<PhoneStores>& stores, std::uint32_t lane) {
  // Points at one lane but shares ownership of the whole set, so all four stores live as long as
  // this share.
  return std::shared_ptr<PhoneShared>(stores, &stores->lane(lane));
}

}  // namespace phone_decode
