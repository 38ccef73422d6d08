/*
 * Sets a flag that cuts short a wait for a due time; under a held clock the wait is left to that
 * clock.
 */
#include "player/fxvideo/slots.hpp"

namespace player::fxvideo {

void StopFlag::set() {
  {
    std::lock_guard lock(mutex_);
    set_.store(true);
  }
  changed_.notify_all();
}

void StopFlag::wait_until(const clock::Clock& clock, clock::Instant due) {
  if (clock.is_held()) {
    clock.sleep_until(due);
    return;
  }
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, due, [&] { return set_.load(); });
}

}  // namespace player::fxvideo
