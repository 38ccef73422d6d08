// The async lock: one holder at a time, waiters served in order, and a
// waiter whose task is dropped does not keep the permit from the next one;
// the lock per key built on it.
#include "shell/async_lock.hpp"
#include "shell/keyed_lock.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace shell {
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
}  // namespace shell

namespace shell {
namespace {

asio::awaitable<void> hold_key(KeyedLock& locks, std::string key, std::vector<std::string>& order,
                               std::optional<KeyedLock::Held>& held) {
  held.emplace(co_await locks.lock(key));
  order.push_back(key);
}

TEST(KeyedLock, OneKeyTakesTurnsOtherKeysGoAheadAndTheEntryLeavesWithTheLast) {
  asio::io_context context;
  KeyedLock locks;
  std::vector<std::string> order;
  std::optional<KeyedLock::Held> a1, a2, b;
  asio::co_spawn(context, hold_key(locks, "a", order, a1), asio::detached);
  asio::co_spawn(context, hold_key(locks, "a", order, a2), asio::detached);
  asio::co_spawn(context, hold_key(locks, "b", order, b), asio::detached);
  context.poll();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  b.reset();
  EXPECT_FALSE(locks.in_use("b"));
  a1.reset();
  EXPECT_TRUE(locks.in_use("a"));  // the second task of "a" still uses it
  context.restart();
  context.poll();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a"}));
  a2.reset();
  EXPECT_FALSE(locks.in_use("a"));
}

TEST(KeyedLock, ATaskDroppedWhileItWaitsGivesUpItsPlace) {
  KeyedLock locks;
  std::vector<std::string> order;
  std::optional<KeyedLock::Held> first, dropped_held;
  asio::io_context context;
  asio::co_spawn(context, hold_key(locks, "a", order, first), asio::detached);
  context.poll();
  {
    asio::io_context dropped;
    asio::co_spawn(dropped, hold_key(locks, "a", order, dropped_held), asio::detached);
    dropped.poll();
  }  // the waiting task goes with its context
  EXPECT_TRUE(locks.in_use("a"));
  first.reset();
  EXPECT_FALSE(locks.in_use("a"));
  EXPECT_FALSE(dropped_held);
}

}  // namespace
}  // namespace shell
