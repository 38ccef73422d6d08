#pragma once
// A lock with one permit for asynchronous tasks: a task that waits for it
// gives its thread back to the runtime, and the permit passes to the waiters
// in the order they came. A task that is dropped while it waits leaves the
// queue (or hands on a permit it was just given).
#include <deque>
#include <memory>
#include <mutex>

#include <boost/asio/awaitable.hpp>

namespace shell {

class AsyncLock {
 public:
  struct Waiter;

  // Holds the permit until it goes.
  class Guard {
   public:
    explicit Guard(AsyncLock& lock) : lock_(&lock) {}
    Guard(Guard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (lock_) lock_->release();
    }

   private:
    AsyncLock* lock_;
  };

  AsyncLock() = default;
  AsyncLock(const AsyncLock&) = delete;
  AsyncLock& operator=(const AsyncLock&) = delete;

  boost::asio::awaitable<Guard> lock();

 private:
  void release();

  std::mutex mutex_;
  bool held_ = false;                            // guarded by mutex_
  std::deque<std::shared_ptr<Waiter>> waiters_;  // guarded by mutex_
};

}  // namespace shell
