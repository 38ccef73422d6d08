/*
 * Keeps a hand-moved time behind a mutex; sleep() pauses for real without holding it, then adds
 * the whole span through advance(), which locks for itself.
 */
#include "streamdeck/testing/manual_clock.hpp"

#include <thread>

namespace streamdeck::testing {

Clock::Instant ManualClock::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::sleep(std::chrono::milliseconds span) {
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  advance(span);
}

void ManualClock::advance(std::chrono::milliseconds span) {
  std::lock_guard lock(mutex_);
  now_ += span;
}

}  // namespace streamdeck::testing
