#pragma once
// A wake-up call for tasks. `notify` releases one waiting task; when none
// waits it is kept for the next wait, and however many arrive meanwhile only
// one is kept. Every member may be called from any thread.
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/asio/awaitable.hpp>

namespace shell {

class Wake {
 public:
  struct Waiter;
  struct Leaving;

  Wake() = default;
  Wake(const Wake&) = delete;
  Wake& operator=(const Wake&) = delete;

  void notify();

  // True when a kept wake was there (and is now used up); never waits.
  bool take();

  // True when woken, false when `limit` passed first; without a limit it
  // waits for a wake alone. A task dropped while it waits leaves the queue.
  boost::asio::awaitable<bool> wait(std::optional<std::chrono::steady_clock::duration> limit);

 private:
  std::mutex mutex_;
  bool kept_ = false;                            // guarded by mutex_
  std::deque<std::shared_ptr<Waiter>> waiters_;  // guarded by mutex_
};

}  // namespace shell
