#pragma once
// The time a captions run reads: monotonic time for its ticks, keep-alives,
// deadlines and back-off, wall-clock time for keys and caption stamps. Tests
// hold a clock of their own and move it by hand.
#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/asio/awaitable.hpp>

namespace live_captions {

class Clock {
 public:
  using Instant = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  virtual Instant now() const = 0;
  // Milliseconds since the UNIX epoch.
  virtual std::uint64_t wall_ms() const = 0;
  // Resumes once `now()` has reached `at`. Per-operation cancellation ends
  // the wait early, without an error.
  virtual boost::asio::awaitable<void> sleep_until(Instant at) const = 0;
};

// The machine's clocks and the runtime's timers.
std::shared_ptr<const Clock> system_clock();

}  // namespace live_captions
