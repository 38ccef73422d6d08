// A coroutine's sleep on a clock: on the system's clock it lasts its time; on
// a held clock it lasts until the test moves the time to its end; on either a
// cancellation ends it early.
#include "base/clock_await.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>

#include "test_support/held_clock.hpp"

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;

// Runs a runtime on a thread of its own for the test's coroutines.
class Runtime {
 public:
  ~Runtime() {
    guard_.reset();
    thread_.join();
  }
  template <typename Awaitable>
  std::future<void> spawn(Awaitable task) {
    return asio::co_spawn(context_, std::move(task), asio::use_future);
  }
  asio::io_context& context() { return context_; }

 private:
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_ = asio::make_work_guard(context_);
  std::thread thread_{[this] { context_.run(); }};
};

TEST(ClockAwait, OnTheSystemClockTheSleepLastsItsTime) {
  Runtime runtime;
  const auto clock = base::system_clock();
  const auto began = clock->now();
  runtime.spawn(base::sleep_until(clock, began + 20ms)).get();
  EXPECT_GE(clock->now() - began, 20ms);
  runtime.spawn(base::sleep_until(clock, began)).get();  // a past instant: at once
}

TEST(ClockAwait, OnAHeldClockTheSleepLastsUntilTheTimeIsMovedToItsEnd) {
  Runtime runtime;
  const auto clock = std::make_shared<test_support::HeldClock>();
  auto slept = runtime.spawn(base::sleep_until(clock, clock->now() + 5s));
  ASSERT_TRUE(clock->wait_sleeping());
  clock->advance(4999ms);
  ASSERT_TRUE(clock->wait_sleeping());
  EXPECT_EQ(slept.wait_for(0s), std::future_status::timeout) << "woke before its time";
  clock->advance(1ms);
  EXPECT_EQ(slept.wait_for(10s), std::future_status::ready);
  runtime.spawn(base::sleep_until(clock, clock->now())).get();  // due: at once, no sleeper
}

TEST(ClockAwait, ACancellationEndsTheSleepEarly) {
  for (const std::shared_ptr<base::Clock>& clock :
       {base::system_clock(), std::shared_ptr<base::Clock>(std::make_shared<test_support::HeldClock>())}) {
    Runtime runtime;
    auto raced = [clock, &runtime]() -> asio::awaitable<void> {
      asio::steady_timer soon(runtime.context(), 10ms);
      const auto first = co_await (base::sleep_until(clock, clock->now() + 1h) ||
                                   soon.async_wait(asio::use_awaitable));
      EXPECT_EQ(first.index(), 1u) << "the sleep ended first";
    };
    EXPECT_EQ(runtime.spawn(raced()).wait_for(10s), std::future_status::ready);
  }
}

}  // namespace
