#pragma once
// The one seam for time: a thread reads the time and sleeps through a Clock,
// so that a test can hold the time (test_support::HeldClock) and move it when
// it says. The studio passes the system's clocks.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace base {

class Clock {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::nanoseconds;

  virtual ~Clock() = default;
  // Monotonic time; only differences count. Any thread.
  virtual Instant now() = 0;
  // The wall-clock time, for what is shown or stored. Any thread.
  virtual std::chrono::system_clock::time_point wall() = 0;
  // Sleeps until `until`, returning early when `stop` is requested; false
  // when a stop was requested. Any thread.
  virtual bool sleep_until(Instant until, std::stop_token stop) = 0;

  // Waits on `changed`, with `lock` held, until `done()` holds, the time
  // reaches `until` (none: no time limit) or `stop` is requested; gives
  // `done()`. Whoever makes `done()` true does so under `lock`'s mutex and
  // then notifies `changed`. Any thread.
  virtual bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable_any& changed,
                          std::optional<Instant> until, std::stop_token stop, const std::function<bool()>& done) = 0;

  bool sleep_for(Duration duration, std::stop_token stop) { return sleep_until(now() + duration, std::move(stop)); }
  // The wall time in milliseconds since 1970; 0 before it.
  std::uint64_t wall_ms() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall().time_since_epoch()).count();
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
  }
  // How long ago `then` was; zero when it is later than now.
  Duration since(Instant then) {
    const Instant at = now();
    return then > at ? Duration::zero() : at - then;
  }
};

// The system's monotonic and wall clocks; one object shared by every caller.
std::shared_ptr<Clock> system_clock();

}  // namespace base
