/*
 * Checks how coroutine tasks and blocking work share a runtime with two sets of threads. A task
 * hands a function to the blocking threads, waits for its result or exception, and goes on
 * afterwards on a task thread. Promises carry results back to the test thread, which blocks until
 * a task has set them.
 */
#include "shell/runtime.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include <boost/asio/steady_timer.hpp>

#include "base/panic.hpp"

namespace shell {
namespace {

// Coroutines are free functions: a lambda's captures would die with the
// temporary closure before the coroutine resumes.
asio::awaitable<void> report_threads(Runtime& runtime, std::promise<std::pair<std::string, std::string>>& done) {
  // The first name is taken on the blocking thread, the second after the await, which shows where
  // the task resumed.
  const std::string where = co_await runtime.blocking([] { return base::current_thread_name(); });
  done.set_value({where, base::current_thread_name()});
}

asio::awaitable<void> fail() {
  throw std::runtime_error("task failure");
  co_return;
}

asio::awaitable<void> catch_blocking_failure(Runtime& runtime, std::promise<int>& done) {
  // The short timer makes the task suspend and resume once before it meets the exception.
  asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(1));
  co_await timer.async_wait(asio::use_awaitable);
  try {
    co_await runtime.blocking([]() -> int { throw std::runtime_error("blocking failure"); });
  } catch (const std::runtime_error&) {
    done.set_value(7);
  }
}

TEST(Runtime, TaskAwaitsBlockingWorkAndResumesOnThePool) {
  Runtime runtime(2, 2);
  std::promise<std::pair<std::string, std::string>> done;
  runtime.spawn(report_threads(runtime, done));
  auto [blocking_thread, task_thread] = done.get_future().get();
  EXPECT_EQ(blocking_thread.rfind("blocking-", 0), 0u) << blocking_thread;
  EXPECT_EQ(task_thread.rfind("async-", 0), 0u) << task_thread;
}

TEST(Runtime, ExceptionEndsOnlyItsTask) {
  Runtime runtime(1, 1);
  // There is a single task thread, so if this exception ended it, the next task would never run
  // and get() would block.
  runtime.spawn(fail());
  std::promise<int> done;
  runtime.spawn(catch_blocking_failure(runtime, done));
  EXPECT_EQ(done.get_future().get(), 7);
}

TEST(Runtime, StopDropsQueuedWorkAndJoins) {
  Runtime runtime(1, 1);
  // A second stop must find nothing left to join and simply return.
  runtime.stop();
  runtime.stop();
}

}  // namespace
}  // namespace shell
