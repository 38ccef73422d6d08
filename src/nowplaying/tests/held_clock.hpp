#pragma once
// A clock the test moves by hand, and that tells the test when the worker has
// finished its cycle and waits again.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "nowplaying/worker.hpp"

namespace nowplaying {

class HeldClock final : public Clock {
 public:
  Instant now() override {
    const std::lock_guard lock(time_mutex_);
    return now_;
  }

  // Runs on the worker with `shared.mutex` held; the bookkeeping lock comes second.
  void wait(Shared& shared, std::unique_lock<std::mutex>& lock, std::optional<Instant> deadline,
            const std::function<bool()>& done) override {
    while (!done() && !(deadline && now() >= *deadline)) {
      {
        const std::lock_guard book(book_mutex_);
        shared_ = &shared;
        deadline_ = deadline;
        ++waits_;
        waiting_ = true;
      }
      idle_.notify_all();
      shared.wake.wait(lock);
      const std::lock_guard book(book_mutex_);
      waiting_ = false;
    }
  }

  // How many times the worker has begun to wait; pass it to `settle`.
  std::uint64_t mark() {
    const std::lock_guard book(book_mutex_);
    return waits_;
  }

  // Waits until the worker waits again after `mark`.
  void settle(std::uint64_t mark) {
    std::unique_lock book(book_mutex_);
    ASSERT_TRUE(idle_.wait_for(book, std::chrono::seconds(20), [&] { return waiting_ && waits_ > mark; }))
        << "the worker did not come back to its wait";
  }

  // Moves the time on and lets the worker run what falls due. The worker
  // must have waited once.
  void advance(std::chrono::milliseconds by) {
    const auto before = mark();
    Shared& shared = *[&] {
      const std::lock_guard book(book_mutex_);
      return shared_;
    }();
    {
      const std::lock_guard lock(shared.mutex);
      const std::lock_guard time(time_mutex_);
      now_ += by;
    }
    shared.wake.notify_all();
    settle(before);
  }

  // Moves the time to the worker's next cycle.
  void advance_to_deadline() {
    const auto deadline = [&] {
      const std::lock_guard book(book_mutex_);
      return deadline_;
    }();
    ASSERT_TRUE(deadline) << "the worker waits without a deadline";
    advance(std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now()));
  }

 private:
  std::mutex time_mutex_;
  Instant now_{};
  std::mutex book_mutex_;
  std::condition_variable idle_;
  Shared* shared_ = nullptr;
  std::optional<Instant> deadline_;
  std::uint64_t waits_ = 0;
  bool waiting_ = false;
};

}  // namespace nowplaying
