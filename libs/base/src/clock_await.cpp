#include "base/clock_await.hpp"

#include <atomic>
#include <chrono>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/panic.hpp"
#include "base/thread.hpp"

namespace base {
namespace {

namespace asio = boost::asio;

// How often a coroutine looks whether the thread sleeping for it woke. Only
// clocks other than the system's (a test's held clock) take this path.
constexpr std::chrono::milliseconds kLook{1};

}  // namespace

asio::awaitable<void> sleep_until(std::shared_ptr<Clock> clock, Clock::Instant at) {
  const auto executor = co_await asio::this_coro::executor;
  if (clock == system_clock()) {
    asio::steady_timer timer(executor, at);
    co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    co_return;
  }
  if (clock->now() >= at) co_return;
  // The sleeper is joined (below) before `woke` goes.
  std::atomic<bool> woke = false;
  auto sleeper = spawn_stoppable_thread("clock-sleep", [clock, at, &woke](std::stop_token stop) {
    clock->sleep_until(at, std::move(stop));
    woke.store(true);
  });
  if (!sleeper) panic("no thread to sleep on the clock: " + sleeper.error());
  const asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
  asio::steady_timer look(executor);
  while (!woke.load() && cancellation.cancelled() == asio::cancellation_type::none) {
    look.expires_after(kLook);
    co_await look.async_wait(asio::as_tuple(asio::use_awaitable));
  }
  // Dropping the sleeper stops its sleep, if it still sleeps, and joins it.
}

}  // namespace base
