// The wake-up call: one wake is kept when nobody waits, a wake releases one
// waiter, and a wait with a limit ends when the limit passes.
#include "shell/wake.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

namespace shell {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

asio::awaitable<void> wait_into(Wake& wake, std::optional<std::chrono::steady_clock::duration> limit,
                                std::optional<bool>& woken) {
  woken = co_await wake.wait(limit);
}

TEST(Wake, KeepsOneWakeForTheNextWait) {
  Wake wake;
  EXPECT_FALSE(wake.take());
  wake.notify();
  wake.notify();
  EXPECT_TRUE(wake.take());
  EXPECT_FALSE(wake.take());  // several wakes are kept as one

  wake.notify();
  asio::io_context context;
  std::optional<bool> woken;
  asio::co_spawn(context, wait_into(wake, std::nullopt, woken), asio::detached);
  context.run();
  EXPECT_EQ(woken, true);
  EXPECT_FALSE(wake.take());
}

TEST(Wake, AWakeReleasesOneWaiterAndIsNotKept) {
  Wake wake;
  asio::io_context context;
  std::optional<bool> first, second;
  asio::co_spawn(context, wait_into(wake, std::nullopt, first), asio::detached);
  asio::co_spawn(context, wait_into(wake, std::nullopt, second), asio::detached);
  context.poll();
  wake.notify();
  context.poll();
  EXPECT_EQ(first, true);
  EXPECT_FALSE(second);
  EXPECT_FALSE(wake.take());
  wake.notify();
  context.poll();
  EXPECT_EQ(second, true);
}

TEST(Wake, AWaitWithALimitEndsUnwokenAndLeavesTheQueue) {
  Wake wake;
  asio::io_context context;
  std::optional<bool> woken;
  asio::co_spawn(context, wait_into(wake, 1ms, woken), asio::detached);
  context.run();
  EXPECT_EQ(woken, false);
  // Nobody waits any more: the wake is kept rather than lost.
  wake.notify();
  EXPECT_TRUE(wake.take());
}

TEST(Wake, AWakeEndsALongWait) {
  Wake wake;
  asio::io_context context;
  std::optional<bool> woken;
  asio::co_spawn(context, wait_into(wake, 30s, woken), asio::detached);
  context.poll();
  wake.notify();
  const auto start = std::chrono::steady_clock::now();
  context.run();
  EXPECT_EQ(woken, true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

}  // namespace
}  // namespace shell
