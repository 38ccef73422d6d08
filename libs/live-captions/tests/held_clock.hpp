#pragma once
// A clock the test holds: time moves only when the test advances it, and the
// tasks sleeping on it wake when their time has come.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "live_captions/clock.hpp"

namespace live_captions::testing {

class HeldClock final : public Clock {
 public:
  static constexpr std::uint64_t kWallStart = 1'700'000'000'000;

  Instant now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  std::uint64_t wall_ms() const override {
    std::lock_guard lock(mutex_);
    return kWallStart + static_cast<std::uint64_t>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(now_ - Instant{}).count());
  }

  boost::asio::awaitable<void> sleep_until(Instant at) const override {
    namespace asio = boost::asio;
    auto executor = co_await asio::this_coro::executor;
    auto timer = std::make_shared<asio::steady_timer>(executor, asio::steady_timer::time_point::max());
    std::uint64_t id;
    {
      std::lock_guard lock(mutex_);
      id = next_id_++;
      sleepers_.emplace(id, Sleeper{at, executor, timer});
      changed_.notify_all();
    }
    // Wakes when the test has moved the time far enough, or on cancellation.
    const asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
    while (now() < at && cancellation.cancelled() == asio::cancellation_type::none)
      co_await timer->async_wait(asio::as_tuple(asio::use_awaitable));
    std::lock_guard lock(mutex_);
    sleepers_.erase(id);
    changed_.notify_all();
  }

  // Moves the time on and wakes the sleepers whose time has come.
  void advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
    for (const auto& [id, sleeper] : sleepers_)
      if (sleeper.at <= now_) boost::asio::post(sleeper.executor, [timer = sleeper.timer] { timer->cancel(); });
  }

  // Waits (at most 20 s) until a task sleeps until a time after now, that is,
  // until the run has done what the present time asked of it.
  bool wait_idle() const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] {
      for (const auto& [id, sleeper] : sleepers_)
        if (sleeper.at > now_) return true;
      return false;
    });
  }

  // Waits until the run sleeps past the present time, then moves the time on.
  void pass(std::chrono::milliseconds by) {
    wait_idle();
    advance(by);
  }

  // Moves the time on in steps of `step`, letting the run catch up after each.
  void run_for(std::chrono::milliseconds total, std::chrono::milliseconds step) {
    for (std::chrono::milliseconds done{0}; done < total; done += step) pass(step);
    wait_idle();
  }

 private:
  struct Sleeper {
    Instant at;
    boost::asio::any_io_executor executor;
    std::shared_ptr<boost::asio::steady_timer> timer;
  };

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Instant now_{std::chrono::hours(1)};
  mutable std::map<std::uint64_t, Sleeper> sleepers_;
  mutable std::uint64_t next_id_ = 0;
};

}  // namespace live_captions::testing
