// The time limit and the task set: a failure ends a limited operation at
// once, outcomes come in finishing order, and a stop ends the tasks still
// running without a value.
#include "shell/task_set.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>

#include "shell/time_limit.hpp"

namespace shell {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Gives `value` after `delay`; a negative value fails instead.
asio::awaitable<int> after(std::chrono::milliseconds delay, int value) {
  // The timer uses the executor of the coroutine itself, so everything runs inside the context
  // that `run` drives.
  asio::steady_timer timer(co_await asio::this_coro::executor, delay);
  co_await timer.async_wait(asio::use_awaitable);
  if (value < 0) throw std::runtime_error("failed");
  co_return value;
}

// Drives the context until it has no work left, then gives the task's result; an exception from
// the task is thrown again by get(). A timer left pending would keep context.run() from returning.
template <typename T>
T run(asio::io_context& context, asio::awaitable<T> task) {
  auto done = asio::co_spawn(context, std::move(task), asio::use_future);
  context.run();
  return done.get();
}

TEST(Within, GivesTheValueNothingAfterTheLimitAndAFailureAtOnce) {
  asio::io_context context;
  EXPECT_EQ(run(context, within(after(1ms, 7), 10s)), 7);
  // A context that ran out of work stays stopped, and the next run would return at once without
  // this restart.
  context.restart();
  EXPECT_EQ(run(context, within(after(10s, 7), 5ms)), std::nullopt);
  context.restart();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(run(context, within(after(1ms, -1), 10s)), std::runtime_error);
  // Well below the 10 s limit: the failure must also cancel the limit's timer, or run would sit it
  // out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

asio::awaitable<std::vector<std::string>> take_all(std::vector<std::pair<std::chrono::milliseconds, int>> tasks) {
  TaskSet<int> set(co_await asio::this_coro::executor, tasks.size());
  for (const auto& [delay, value] : tasks) set.spawn(after(delay, value));
  std::vector<std::string> outcomes;
  // One outcome is awaited per task, stopped ones included, so the loop ends after exactly
  // tasks.size() rounds.
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const auto finished = co_await set.next();
    outcomes.push_back(std::to_string(finished.index) + (finished.failed ? " failed"
                                                         : finished.value ? " " + std::to_string(*finished.value)
                                                                          : " stopped"));
    // The stop ends the tasks still running; the remaining rounds collect them as "stopped".
    if (finished.failed) set.stop();
  }
  co_return outcomes;
}

TEST(TaskSet, OutcomesComeAsTasksFinishAndAStopEndsTheRest) {
  asio::io_context context;
  const auto start = std::chrono::steady_clock::now();
  const auto outcomes = run(context, take_all({{30ms, 1}, {1ms, 2}, {10s, 3}, {60ms, -1}}));
  // Each entry starts with the task's place in spawn order. Task 1 ends after 1 ms with 2, task 0
  // after 30 ms with 1, task 3 fails at 60 ms, and the stop then ends task 2 long before its 10 s.
  EXPECT_EQ(outcomes, (std::vector<std::string>{"1 2", "0 1", "3 failed", "2 stopped"}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace shell
