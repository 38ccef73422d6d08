/*
 * Provides two step clocks, one on real steady time and one that stands still until another thread
 * moves it. A sleeper on the held clock publishes its wake time in `wake_at_` and waits; the
 * controlling thread waits for that time to appear, then moves `now_`. Both sides share one
 * condition variable, hence `notify_all`.
 */
#include "show/pacing.hpp"

#include <algorithm>

namespace show {
namespace {

constexpr std::chrono::seconds kPatience{10};

class MonotonicStepClock final : public StepClock {
 public:
  std::chrono::nanoseconds now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
  void sleep_for(std::chrono::microseconds duration) override {
    std::unique_lock lock(mutex_);
    // The interrupt flag is never cleared, so later sleeps return at once too.
    interrupted_changed_.wait_for(lock, duration, [&] { return interrupted_; });
  }
  void interrupt() override {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    interrupted_changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable interrupted_changed_;
  bool interrupted_ = false;
};

}  // namespace

std::shared_ptr<StepClock> monotonic_step_clock() { return std::make_shared<MonotonicStepClock>(); }

std::chrono::nanoseconds HeldStepClock::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void HeldStepClock::sleep_for(std::chrono::microseconds duration) {
  std::unique_lock lock(mutex_);
  const std::chrono::nanoseconds wake_at = now_ + duration;
  wake_at_ = wake_at;
  changed_.notify_all();
  changed_.wait(lock, [&] { return now_ >= wake_at || interrupted_; });
}

void HeldStepClock::interrupt() {
  std::lock_guard lock(mutex_);
  interrupted_ = true;
  changed_.notify_all();
}

bool HeldStepClock::wait_sleeping() {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kPatience, [&] { return wake_at_.has_value(); });
}

bool HeldStepClock::wake() {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, kPatience, [&] { return wake_at_.has_value(); })) return false;
  // A sleep of negative length has a wake time in the past; the clock must not run back.
  now_ = std::max(now_, *wake_at_);
  // Cleared so that a following `wait_sleeping` waits for the next sleep and does not see this
  // one.
  wake_at_.reset();
  changed_.notify_all();
  return true;
}

// True once the sleeper has woken and gone to sleep again; each half gives up after `kPatience`.
bool HeldStepClock::step() { return wake() && wait_sleeping(); }

void HeldStepClock::advance(std::chrono::nanoseconds duration) {
  std::lock_guard lock(mutex_);
  now_ += duration;
  if (wake_at_ && now_ >= *wake_at_) wake_at_.reset();
  changed_.notify_all();
}

}  // namespace show
