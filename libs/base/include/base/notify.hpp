#pragma once
// A wake-up signal: one `notify` releases the waiters present and, if none
// waits, the next `wait` returns at once.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace base {

class Notify {
 public:
  void notify() {
    {
      std::lock_guard lock(mutex_);
      ++generation_;
      pending_ = true;
    }
    cv_.notify_all();
  }

  // True when notified, false on time-out.
  template <typename Rep, typename Period>
  bool wait(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(mutex_);
    const auto start = generation_;
    const bool woke = cv_.wait_for(lock, timeout, [&] { return pending_ || generation_ != start; });
    pending_ = false;
    return woke;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  unsigned long generation_ = 0;
  bool pending_ = false;
};

}  // namespace base
