// The download lock: one holder at a time, waiters served in order, and a
// waiter whose task is dropped does not keep the permit from the next one.
#include "stage_output/async_lock.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace stage_output {
namespace {

namespace asio = boost::asio;

asio::awaitable<void> take(AsyncLock& lock, std::vector<int>& order, int number) {
  const auto held = co_await lock.lock();
  order.push_back(number);
}

TEST(AsyncLock, WaitersTakeThePermitInTurn) {
  asio::io_context context;
  AsyncLock lock;
  std::vector<int> order;
  std::optional<AsyncLock::Guard> first;
  asio::co_spawn(context, [&]() -> asio::awaitable<void> { first.emplace(co_await lock.lock()); }, asio::detached);
  context.poll();
  context.restart();
  for (int number : {1, 2, 3}) asio::co_spawn(context, take(lock, order, number), asio::detached);
  context.poll();
  context.restart();
  EXPECT_TRUE(order.empty());  // all wait for the first holder
  first.reset();
  context.poll();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(AsyncLock, ADroppedWaiterPassesThePermitOn) {
  std::vector<int> order;
  AsyncLock lock;
  {
    asio::io_context dropped;
    std::optional<AsyncLock::Guard> first;
    asio::co_spawn(dropped, [&]() -> asio::awaitable<void> { first.emplace(co_await lock.lock()); }, asio::detached);
    dropped.poll();
    dropped.restart();
    asio::co_spawn(dropped, take(lock, order, 1), asio::detached);
    dropped.poll();
    first.reset();  // the permit goes to the waiter, whose context ends without running it
  }
  asio::io_context context;
  asio::co_spawn(context, take(lock, order, 2), asio::detached);
  context.run();
  EXPECT_EQ(order, std::vector<int>{2});
}

}  // namespace
}  // namespace stage_output
