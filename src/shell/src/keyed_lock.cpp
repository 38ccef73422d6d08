/*
 * Gives each key its own AsyncLock, made on first use and erased with its last user. Each holder
 * or waiter shares the entry through a Held, so the reference count tells how many there are.
 */
#include "shell/keyed_lock.hpp"

#include <utility>

namespace shell {

KeyedLock::Held::Held(KeyedLock& owner, std::string key, std::shared_ptr<AsyncLock> entry)
    : owner_(&owner), key_(std::move(key)), entry_(std::move(entry)) {}

KeyedLock::Held::Held(Held&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      key_(std::move(other.key_)),
      entry_(std::move(other.entry_)),
      guard_(std::move(other.guard_)) {
  // A moved-from optional still holds a value, so it is emptied explicitly.
  other.guard_.reset();
}

KeyedLock::Held::~Held() {
  // The guard releases into the AsyncLock, which leave may destroy, so it must go first.
  guard_.reset();
  if (owner_) owner_->leave(key_, entry_);
}

boost::asio::awaitable<KeyedLock::Held> KeyedLock::lock(std::string key) {
  std::shared_ptr<AsyncLock> entry;
  {
    std::lock_guard hold(mutex_);
    auto& slot = locks_[key];
    if (!slot) slot = std::make_shared<AsyncLock>();
    entry = slot;
  }
  // From here the entry is given back through `held`, however the wait ends.
  Held held(*this, std::move(key), std::move(entry));
  held.guard_.emplace(co_await held.entry_->lock());
  co_return held;
}

bool KeyedLock::in_use(const std::string& key) const {
  std::lock_guard hold(mutex_);
  return locks_.contains(key);
}

std::size_t KeyedLock::users(const std::string& key) const {
  std::lock_guard hold(mutex_);
  const auto found = locks_.find(key);
  // The map's own reference is subtracted: one holder and two waiters make 4, giving 3.
  return found == locks_.end() ? 0 : static_cast<std::size_t>(found->second.use_count() - 1);
}

void KeyedLock::leave(const std::string& key, std::shared_ptr<AsyncLock>& entry) {
  std::lock_guard hold(mutex_);
  if (!entry) return;
  // Only the map and this task left: nobody waits for the key.
  if (entry.use_count() == 2) locks_.erase(key);
  // Dropped under the lock, so that two tasks leaving together cannot both miss the count of 2.
  entry.reset();
}

}  // namespace shell
