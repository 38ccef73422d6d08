#include "shell/async_lock.hpp"

#include <algorithm>

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace shell {

namespace asio = boost::asio;

// One waiting task: the permit is sent down its channel, which keeps it even
// when the task has not started to wait yet.
struct AsyncLock::Waiter {
  explicit Waiter(const asio::any_io_executor& executor) : granted(executor, 1) {}
  asio::experimental::concurrent_channel<void(boost::system::error_code)> granted;
  bool received = false;
};

namespace {

// Leaves the queue, or passes the permit on, when its task is dropped before
// it took the permit.
struct Pending {
  AsyncLock& lock;
  std::shared_ptr<AsyncLock::Waiter> waiter;
  std::mutex& mutex;
  std::deque<std::shared_ptr<AsyncLock::Waiter>>& waiters;
  ~Pending() {
    if (waiter->received) return;
    bool queued;
    {
      std::lock_guard hold(mutex);
      const auto found = std::ranges::find(waiters, waiter);
      queued = found != waiters.end();
      if (queued) waiters.erase(found);
    }
    if (!queued) AsyncLock::Guard passed_on(lock);
  }
};

}  // namespace

asio::awaitable<AsyncLock::Guard> AsyncLock::lock() {
  const auto waiter = std::make_shared<Waiter>(co_await asio::this_coro::executor);
  {
    std::lock_guard hold(mutex_);
    if (!held_) {
      held_ = true;
      co_return Guard(*this);
    }
    waiters_.push_back(waiter);
  }
  Pending pending{*this, waiter, mutex_, waiters_};
  boost::system::error_code ignored;
  co_await waiter->granted.async_receive(asio::redirect_error(asio::use_awaitable, ignored));
  waiter->received = true;
  co_return Guard(*this);
}

void AsyncLock::release() {
  std::shared_ptr<Waiter> next;
  {
    std::lock_guard hold(mutex_);
    if (waiters_.empty()) {
      held_ = false;
      return;
    }
    next = std::move(waiters_.front());
    waiters_.pop_front();
  }
  next->granted.try_send(boost::system::error_code{});
}

}  // namespace shell
