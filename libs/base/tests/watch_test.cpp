/*
 * Exercises the channel from base::make_watch, which keeps one latest value and lets each receiver
 * wait for a value it has not seen. The tests run coroutines on an io_context driven from the test
 * thread. Outcomes land in optionals that stay empty while a wait is pending; from wait_into, true
 * means a new value and false that the sender is gone.
 */
#include "base/watch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

// Runs the context until `done` holds, with a generous bound.
template <typename Done>
void run_until(asio::io_context& context, Done done) {
  // The bound turns a lost wake-up into a test failure instead of a hang.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < limit) {
    // A context that runs out of work stops, and would then return at once without running
    // handlers queued later.
    if (context.stopped()) context.restart();
    context.run_one_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(done());
}

// Both references are used after the suspension, so the receiver and the result must outlive the
// wait.
asio::awaitable<void> wait_into(base::WatchReceiver<int>& receiver, std::optional<bool>& result) {
  result = co_await receiver.async_changed(asio::use_awaitable);
}

TEST(Watch, ASendWakesEveryWaitingReceiverEvenWithAnEqualValue) {
  asio::io_context context;
  auto [sender, first] = base::make_watch(7);
  // The copy tracks what it has seen by itself, so one send must wake both.
  auto second = first;
  std::optional<bool> first_woke, second_woke;
  asio::co_spawn(context, wait_into(first, first_woke), asio::detached);
  asio::co_spawn(context, wait_into(second, second_woke), asio::detached);
  // Runs both coroutines up to their suspension, so that the send below meets receivers already
  // waiting.
  context.poll();
  EXPECT_FALSE(first_woke || second_woke);  // nothing unseen yet

  std::thread writer([&sender] { sender.send(7); });
  run_until(context, [&] { return first_woke && second_woke; });
  writer.join();
  EXPECT_TRUE(*first_woke);
  EXPECT_TRUE(*second_woke);
  EXPECT_EQ(first.latest(), 7);
  EXPECT_FALSE(first.has_changed());
}

TEST(Watch, AValueSentBeforeTheWaitCompletesItAtOnceAndOnlyTheLatestIsKept) {
  asio::io_context context;
  auto [sender, receiver] = base::make_watch(0);
  sender.send(1);
  sender.send(2);
  EXPECT_TRUE(receiver.has_changed());
  std::optional<bool> woke;
  asio::co_spawn(context, wait_into(receiver, woke), asio::detached);
  run_until(context, [&] { return woke.has_value(); });
  EXPECT_TRUE(*woke);
  EXPECT_EQ(receiver.latest(), 2);
}

TEST(Watch, ReceiversSeeClosedWhenTheSenderIsGoneAndKeepTheLastValue) {
  asio::io_context context;
  // The optional lets the test destroy the sender midway; the moved-from made_sender lives on but
  // must not keep the channel open.
  std::optional<base::WatchSender<int>> sender;
  auto [made_sender, receiver] = base::make_watch(3);
  sender.emplace(std::move(made_sender));
  std::optional<bool> woke;
  asio::co_spawn(context, wait_into(receiver, woke), asio::detached);
  context.poll();
  sender.reset();
  run_until(context, [&] { return woke.has_value(); });
  EXPECT_FALSE(*woke);
  EXPECT_TRUE(receiver.closed());
  EXPECT_EQ(receiver.latest(), 3);

  // A later wait on a closed value ends at once.
  woke.reset();
  asio::co_spawn(context, wait_into(receiver, woke), asio::detached);
  run_until(context, [&] { return woke.has_value(); });
  EXPECT_FALSE(*woke);
}

TEST(Watch, ACancelledWaitEndsAndLeavesNoWaiterBehind) {
  asio::io_context context;
  auto [sender, receiver] = base::make_watch(0);
  std::optional<bool> timer_won;
  asio::co_spawn(
      context,
      [&receiver, &timer_won]() -> asio::awaitable<void> {
        asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(1));
        // The first branch to finish cancels the other; index 0 is the timer.
        auto first = co_await (timer.async_wait(asio::use_awaitable) || receiver.async_changed(asio::use_awaitable));
        timer_won = first.index() == 0;
      },
      asio::detached);
  run_until(context, [&] { return timer_won.has_value(); });
  EXPECT_TRUE(*timer_won);
  // The cancelled wait holds no handler: a send finds nobody to wake and the
  // context has nothing left to run.
  sender.send(1);
  // On a stopped context poll returns 0 whatever is queued, so without the restart the next check
  // would prove nothing.
  context.restart();
  EXPECT_EQ(context.poll(), 0u);
  EXPECT_TRUE(receiver.has_changed());
}

TEST(Watch, TheSenderKnowsWhetherAnyoneListens) {
  auto [sender, receiver] = base::make_watch(0);
  EXPECT_TRUE(sender.has_receivers());
  { auto dropped = std::move(receiver); }
  // The moved-from receiver is still in scope here, yet it no longer counts as a listener.
  EXPECT_FALSE(sender.has_receivers());
  sender.send(1);  // no receiver: nothing happens
}

}  // namespace
