/*
 * Implements both kinds of clock behind one set of calls, told apart by whether the shared held
 * state exists. Copies of a held clock point to the same state, and its mutex guards the time and
 * the hold count.
 */
#include "player/clock/clock.hpp"

#include <thread>

namespace player::clock {

Clock Clock::real() { return Clock{}; }

Clock Clock::held(Instant start) {
  Clock clock;
  clock.held_ = std::make_shared<Held>();
  clock.held_->now = start;
  return clock;
}

Instant Clock::now() const {
  if (!held_) return std::chrono::steady_clock::now();
  std::lock_guard lock(held_->mutex);
  return held_->now;
}

Duration Clock::since(Instant t) const {
  // Read once, so the comparison and the subtraction use the same instant.
  const Instant current = now();
  return t > current ? Duration::zero() : current - t;
}

void Clock::sleep(Duration d) const {
  if (!held_) {
    std::this_thread::sleep_for(d);
    return;
  }
  {
    std::lock_guard lock(held_->mutex);
    // Under a hold the step is dropped, not saved for the release.
    if (held_->holds == 0) held_->now += d;
  }
  // Gives the other threads a moment of real time whatever the virtual step.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Clock::sleep_until(Instant t) const {
  if (!held_) {
    const Instant current = std::chrono::steady_clock::now();
    if (t > current) std::this_thread::sleep_for(t - current);
    return;
  }
  // A past target gives zero, so even the 1 ms real sleep is skipped.
  const Duration remaining = t - std::min(t, now());
  if (remaining > Duration::zero()) sleep(remaining);
}

void Clock::hold() const {
  if (!held_) return;
  std::lock_guard lock(held_->mutex);
  ++held_->holds;
}

void Clock::release() const {
  if (!held_) return;
  std::lock_guard lock(held_->mutex);
  // The count is unsigned; a stray release would otherwise wrap it and freeze the time.
  if (held_->holds > 0) --held_->holds;
}

std::uint64_t Clock::holds() const {
  if (!held_) return 0;
  std::lock_guard lock(held_->mutex);
  return held_->holds;
}

}  // namespace player::clock
