/*
 * Provides the process's real clock: steady time for deadlines, system time for stamps, and waits
 * that a stop request can end early.
 */
#include "base/clock.hpp"

#include "base/stop_wait.hpp"

namespace base {
namespace {

class SystemClock final : public Clock {
 public:
  Instant now() override { return std::chrono::steady_clock::now(); }
  std::chrono::system_clock::time_point wall() override { return std::chrono::system_clock::now(); }
  bool sleep_until(Instant until, std::stop_token stop) override {
    const Instant at = now();
    if (until <= at) return !stop.stop_requested();
    return wait_unless_stopped(std::move(stop), until - at);
  }
  // The result is what `done` last returned, so false means the deadline or a stop came first. The
  // lock is held again on return.
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable_any& changed,
                  std::optional<Instant> until, std::stop_token stop, const std::function<bool()>& done) override {
    if (until) return changed.wait_until(lock, std::move(stop), *until, done);
    return changed.wait(lock, std::move(stop), done);
  }
};

}  // namespace

// Each call returns the same object; `sleep_until` for coroutines compares against it to choose
// its timer path.
std::shared_ptr<Clock> system_clock() {
  static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace base
