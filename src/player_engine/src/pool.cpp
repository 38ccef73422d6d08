/*
 * Shares the open cameras by key under one lock and counts each replacement of the whole set.
 */
#include "player_engine/pool.hpp"

namespace player_engine {

std::shared_ptr<LatestCamera> Pool::get(const CameraKey& key) const {
  std::lock_guard lock(mutex_);
  for (const auto& [entry_key, slot] : entries_)
    if (entry_key == key) return slot;
  // An unknown key gets the common empty_ slot instead of an error.
  return empty_;
}

std::vector<Entry> Pool::slots() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void Pool::publish(std::vector<Entry> entries) {
  {
    std::lock_guard lock(mutex_);
    // After the swap the parameter holds the old entries, so they are released once the lock is
    // gone.
    entries_.swap(entries);
  }
  generation_.fetch_add(1);
}

}  // namespace player_engine
