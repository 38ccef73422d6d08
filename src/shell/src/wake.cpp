#include "shell/wake.hpp"

#include <algorithm>

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "shell/time_limit.hpp"

namespace shell {

namespace asio = boost::asio;

// One waiting task: the wake is sent down its channel, which keeps it even
// when the task has not started to wait yet.
struct Wake::Waiter {
  explicit Waiter(const asio::any_io_executor& executor) : woken(executor, 1) {}
  asio::experimental::concurrent_channel<void(boost::system::error_code)> woken;
};

namespace {

asio::awaitable<bool> receive(std::shared_ptr<Wake::Waiter> waiter) {
  boost::system::error_code ignored;
  co_await waiter->woken.async_receive(asio::redirect_error(asio::use_awaitable, ignored));
  co_return true;
}

}  // namespace

// A waiter on its way out of the queue. When a wake took it out, that wake
// was meant for it: a task dropped before it returned passes the wake on.
struct Wake::Leaving {
  Wake& wake;
  std::shared_ptr<Waiter> waiter;
  bool returned = false;

  // True when a wake had already taken the waiter out of the queue.
  bool leave() {
    std::lock_guard hold(wake.mutex_);
    return std::erase(wake.waiters_, waiter) == 0;
  }
  ~Leaving() {
    if (!returned && leave()) wake.notify();
  }
};

void Wake::notify() {
  std::shared_ptr<Waiter> next;
  {
    std::lock_guard hold(mutex_);
    if (waiters_.empty()) {
      kept_ = true;
      return;
    }
    next = std::move(waiters_.front());
    waiters_.pop_front();
  }
  next->woken.try_send(boost::system::error_code{});
}

bool Wake::take() {
  std::lock_guard hold(mutex_);
  return std::exchange(kept_, false);
}

asio::awaitable<bool> Wake::wait(std::optional<std::chrono::steady_clock::duration> limit) {
  const auto waiter = std::make_shared<Waiter>(co_await asio::this_coro::executor);
  {
    std::lock_guard hold(mutex_);
    if (std::exchange(kept_, false)) co_return true;
    waiters_.push_back(waiter);
  }
  Leaving leaving{*this, waiter};
  bool woken = true;
  if (limit) {
    const std::optional<bool> in_time = co_await within(receive(waiter), *limit);
    woken = in_time.has_value();
  } else {
    co_await receive(waiter);
  }
  leaving.returned = true;
  // A wake that took the waiter out just as the time ran out still counts.
  co_return leaving.leave() || woken;
}

}  // namespace shell
