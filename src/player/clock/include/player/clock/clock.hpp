#pragma once
// The single source of time for the player's threads: real monotonic time, or
// a held clock for tests that moves only when a thread sleeps on it and stands
// still while commands are in flight.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace player::clock {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;

class Clock {
 public:
  // Real-time: the system's monotonic time.
  static Clock real();
  // Held: starts at `start` and advances only through `sleep`. Copies share one time.
  static Clock held(Instant start = Instant{});

  bool is_held() const { return held_ != nullptr; }

  Instant now() const;
  // now - t, or zero when t is later than now.
  Duration since(Instant t) const;
  // Held: advances by d unless a hold is taken, then sleeps 1 ms of real time.
  void sleep(Duration d) const;
  // Returns at once when t has passed; a held clock then does not advance.
  void sleep_until(Instant t) const;
  // Held clock only: a hold keeps the time still until it is released.
  void hold() const;
  // Held clock only; never below zero.
  void release() const;
  // Held clock only (0 for a real clock): for tests and diagnostics.
  std::uint64_t holds() const;

 private:
  struct Held {
    mutable std::mutex mutex;
    Instant now;
    std::uint64_t holds = 0;
  };
  std::shared_ptr<Held> held_;
};

}  // namespace player::clock
