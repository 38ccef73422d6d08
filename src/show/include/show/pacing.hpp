#pragma once
// Where the show thread reads the time and sleeps: the monotonic clock in the
// studio, a held clock in tests so that every step comes when the test says.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace show {

class StepClock {
 public:
  virtual ~StepClock() = default;
  // Monotonic time; only differences count.
  virtual std::chrono::nanoseconds now() = 0;
  virtual void sleep_for(std::chrono::microseconds duration) = 0;
  // Ends the current sleep and every later one at once; the show host calls it
  // when it stops, so that a stop does not wait out the sleep.
  virtual void interrupt() = 0;
};

// The system's monotonic clock.
std::shared_ptr<StepClock> monotonic_step_clock();

// A clock that stands still: a sleeping thread wakes only when the test moves
// the time to its wake-up (or past it), or the clock is interrupted. Waits for the show thread give up
// after a generous bound and report it, so a broken test fails, not hangs.
class HeldStepClock final : public StepClock {
 public:
  std::chrono::nanoseconds now() override;
  void sleep_for(std::chrono::microseconds duration) override;
  void interrupt() override;

  // Waits until a thread sleeps on the clock; false after 10 s of real time.
  [[nodiscard]] bool wait_sleeping();
  // Waits for the sleeping thread, then moves the time to its wake-up.
  [[nodiscard]] bool wake();
  // `wake`, then waits until the woken thread has stepped and sleeps again.
  [[nodiscard]] bool step();
  // Moves the time on, for example from inside a step that takes long.
  void advance(std::chrono::nanoseconds duration);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::nanoseconds now_{0};
  std::optional<std::chrono::nanoseconds> wake_at_;  // of the thread sleeping now
  bool interrupted_ = false;
};

}  // namespace show
