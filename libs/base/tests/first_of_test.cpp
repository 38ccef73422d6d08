// The first of several operations on a runtime of several threads: the
// result names the one that ended, the rest are cancelled, and halves that
// end together, on two threads at once, end the wait cleanly.
#include "base/first_of.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Channel = asio::experimental::concurrent_channel<void(boost::system::error_code, int)>;

// A runtime of four threads, as the studio's.
class Pool {
 public:
  Pool() {
    for (int i = 0; i < 4; ++i) threads_.emplace_back([this] { context_.run(); });
  }
  ~Pool() {
    work_.reset();
    context_.stop();
    for (auto& thread : threads_) thread.join();
  }
  asio::any_io_executor executor() { return context_.get_executor(); }

 private:
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(context_);
  std::vector<std::thread> threads_;
};

asio::awaitable<int> received(Channel& channel) {
  auto [error, value] = co_await channel.async_receive(asio::as_tuple(asio::use_awaitable));
  co_return error ? -1 : value;
}

asio::awaitable<void> sleep(std::chrono::milliseconds time) {
  asio::steady_timer timer(co_await asio::this_coro::executor, time);
  co_await timer.async_wait(asio::use_awaitable);
}

TEST(FirstOf, NamesTheOperationThatEndedAndCancelsTheRest) {
  Pool pool;
  Channel quiet(pool.executor(), 1), loud(pool.executor(), 1);
  ASSERT_TRUE(loud.try_send(boost::system::error_code{}, 7));
  auto first = asio::co_spawn(pool.executor(), base::first_of(received(quiet), received(loud), sleep(10min)),
                              asio::use_future)
                   .get();
  ASSERT_EQ(first.index(), 1u);
  EXPECT_EQ(std::get<1>(first), 7);
}

// Both halves are sent together from the test thread, so that the runtime
// completes them on two of its threads at once; the wait must end cleanly
// every time (run under the sanitizers).
TEST(FirstOf, HalvesEndingTogetherEndTheWaitCleanly) {
  Pool pool;
  Channel a(pool.executor(), 1), b(pool.executor(), 1);
  struct Rounds {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t ended = 0;
    std::size_t started = 0;
  } rounds;
  constexpr std::size_t kRounds = 10'000;
  asio::co_spawn(
      pool.executor(),
      [&]() -> asio::awaitable<void> {
        for (std::size_t round = 1; round <= kRounds; ++round) {
          {
            std::lock_guard lock(rounds.mutex);
            rounds.started = round;
          }
          rounds.changed.notify_all();
          (void)co_await base::first_of(received(a), received(b));
          // What the losing half left in its channel is not this round's.
          a.reset();
          b.reset();
          std::lock_guard lock(rounds.mutex);
          rounds.ended = round;
          rounds.changed.notify_all();
        }
      },
      asio::detached);
  for (std::size_t round = 1; round <= kRounds; ++round) {
    std::unique_lock lock(rounds.mutex);
    // A half the last round left behind may have ended a round already.
    ASSERT_TRUE(rounds.changed.wait_for(lock, 60s, [&] { return rounds.started >= round; })) << round;
    lock.unlock();
    a.try_send(boost::system::error_code{}, 1);
    b.try_send(boost::system::error_code{}, 2);
    lock.lock();
    ASSERT_TRUE(rounds.changed.wait_for(lock, 60s, [&] { return rounds.ended >= round; })) << round;
  }
}

}  // namespace
