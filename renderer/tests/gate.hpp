#pragma once
// Lets a fake worker through a given number of times, or for good.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace renderer::testing {

class Gate {
 public:
  void allow(int passes = 1) {
    std::lock_guard lock(mutex_);
    passes_ += passes;
    changed_.notify_all();
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits for a pass; counts the waiters so tests can see who is held.
  void pass() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_ || passes_ > 0; });
    if (!open_) --passes_;
  }
  // Waits (up to a generous bound) until `count` callers have arrived.
  bool arrived(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int passes_ = 0;
  int arrived_ = 0;
  bool open_ = false;
};

// Calls `done` until it holds, up to a generous bound.
template <typename Done>
bool eventually(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace renderer::testing
