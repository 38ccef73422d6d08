#pragma once
// A base::Clock that stands still until the test or a sleep moves it. By
// default a sleeping thread wakes only when the test moves the time to its
// wake-up (or past it), or its stop is requested; waits for the sleeping
// thread give up after a generous bound and report it, so a broken test
// fails, not hangs. A thread waiting on a condition (`wait_until`) counts as
// sleeping too, and sleeps anew each time the test moves the time. Any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "base/clock.hpp"

namespace test_support {

class HeldClock final : public base::Clock {
 public:
  // What a sleep does: wait for the test to move the time, or move the time to
  // its own end itself after a brief real pause (so that a thread's idle loop
  // does not spin the processor).
  enum class Sleeps { wait_for_test, move_the_time };

  // The held time starts at `start`; the wall time at `wall_start` moves with it.
  explicit HeldClock(Sleeps sleeps = Sleeps::wait_for_test, Instant start = Instant{},
                     std::chrono::system_clock::time_point wall_start = std::chrono::system_clock::time_point{});
  // A clock whose sleeps move the time (Sleeps::move_the_time), from `start`.
  static std::shared_ptr<HeldClock> moving(Instant start = Instant{});

  Instant now() override;
  std::chrono::system_clock::time_point wall() override;
  bool sleep_until(Instant until, std::stop_token stop) override;
  // The waiting thread's mutex and condition must outlive its wait.
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable_any& changed,
                  std::optional<Instant> until, std::stop_token stop, const std::function<bool()>& done) override;

  // Waits until a thread sleeps on the clock until a time; false after 60 s
  // of real time.
  [[nodiscard]] bool wait_sleeping();
  // How many sleeps and waits have begun; for `wait_sleeping_after`.
  std::uint64_t sleeps_begun();
  // Waits until a sleep or wait later than the `sleeps_begun()` answer
  // `mark` is going on; false after 60 s of real time.
  [[nodiscard]] bool wait_sleeping_after(std::uint64_t mark);
  // Waits for the sleeping thread, then moves the time to its wake-up (a
  // wait without a time limit has none: false).
  [[nodiscard]] bool wake();
  // `wake`, then waits until the woken thread sleeps again.
  [[nodiscard]] bool step();
  // Moves the time on, for example from inside a step that takes long. It and
  // `wake` are not called holding a waiting thread's mutex.
  void advance(Duration duration);
  // Sets the wall time, which from then on moves with the held time, as when
  // the system's time is set: it may go back; the monotonic time stays.
  void set_wall(std::chrono::system_clock::time_point wall);
  // Called on the reading thread at every `now()`, so that a test knows a
  // thread that only reads the time came round its loop. Set it before any
  // thread reads the clock.
  void on_each_read(std::function<void()> read);

 private:
  // A thread in `wait_until`, woken when the time moves.
  struct Waiter {
    std::mutex* mutex;
    std::condition_variable_any* changed;
  };
  // Under `mutex_`: the time moved; gives the waiter to wake once `mutex_`
  // is let go.
  std::optional<Waiter> moved_locked();
  static void notify(const std::optional<Waiter>& waiter);
  std::uint64_t moves();

  std::mutex mutex_;
  std::condition_variable_any changed_;
  const Sleeps sleeps_;
  const Instant start_;
  std::chrono::system_clock::time_point wall_start_;
  Instant now_;
  std::optional<Instant> wake_at_;  // of the thread sleeping now
  bool asleep_ = false;             // a thread sleeps or waits now
  std::uint64_t sleeps_begun_ = 0;
  std::uint64_t moves_ = 0;  // of the time, by the test or a sleep
  std::optional<Waiter> waiter_;
  std::function<void()> on_read_;
};

}  // namespace test_support
