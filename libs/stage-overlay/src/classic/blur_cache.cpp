/*
 * Holds finished images in a list running from least to most recently used, guarded by one mutex.
 * A hit moves its entry to the back, and a new image pushes out the front one once the list is
 * full.
 */
#include "stage_overlay/classic/blur_cache.hpp"

#include <algorithm>

namespace stage_overlay::classic {

draw::Image BlurCache::get(const BlurKey& key, const std::function<draw::Image()>& make) {
  const auto find = [&] { return std::ranges::find(entries_, key, &Entry::key); };
  {
    const std::scoped_lock lock(mutex_);
    if (const auto hit = find(); hit != entries_.end()) {
      entries_.splice(entries_.end(), entries_, hit);
      return hit->image;
    }
  }
  // Made outside the lock so that slow work does not block other threads. Two threads may
  // therefore make the same image; the one stored first is kept and returned to both.
  draw::Image made = make();
  const std::scoped_lock lock(mutex_);
  if (const auto raced = find(); raced != entries_.end()) return raced->image;
  if (entries_.size() >= kCapacity) entries_.pop_front();
  entries_.push_back({key, made});
  return made;
}

std::vector<BlurKey> BlurCache::keys() const {
  const std::scoped_lock lock(mutex_);
  std::vector<BlurKey> keys;
  for (const Entry& e : entries_) keys.push_back(e.key);
  return keys;
}

}  // namespace stage_overlay::classic
