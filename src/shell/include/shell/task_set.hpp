#pragma once
// Tasks started together on the runtime, whose outcomes are taken in the
// order they finish, and which can be stopped: each task still running is
// then cancelled where it stands and ends without a value. The set may be
// used from any thread; its tasks keep what they share alive.
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/first_of.hpp"
#include "shell/time_limit.hpp"

namespace shell {

template <typename T>
class TaskSet {
 public:
  struct Finished {
    std::size_t index = 0;  // the task's place in the order of `spawn`
    bool failed = false;    // it ended by an exception
    std::optional<T> value;  // none when it failed or was stopped
  };

  // Room for `count` tasks.
  TaskSet(boost::asio::any_io_executor executor, std::size_t count)
      : executor_(std::move(executor)), shared_(std::make_shared<Shared>(executor_, count)) {}

  void spawn(boost::asio::awaitable<T> task) {
    const std::size_t index = spawned_++;
    boost::asio::co_spawn(executor_, run(shared_, index, std::move(task)),
                          [shared = shared_, index](std::exception_ptr failure, Finished finished) {
                            if (failure) finished = Finished{index, true, std::nullopt};
                            shared->finished.try_send(boost::system::error_code{}, std::move(finished));
                          });
  }

  // The next task to finish; one call per task spawned.
  boost::asio::awaitable<Finished> next() { return shared_->finished.async_receive(boost::asio::use_awaitable); }

  // Ends every task still running; each still gives its `next`.
  void stop() { shared_->stop.close(); }

 private:
  struct Shared {
    Shared(const boost::asio::any_io_executor& executor, std::size_t count) : finished(executor, count), stop(executor) {}
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code, Finished)> finished;
    // Never sent on: closing it ends every wait for it.
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> stop;
  };

  static boost::asio::awaitable<Finished> run(std::shared_ptr<Shared> shared, std::size_t index,
                                              boost::asio::awaitable<T> task) {
    auto first = co_await base::first_of(detail::caught(std::move(task)),
                                         shared->stop.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable)));
    Finished finished{index, false, std::nullopt};
    if (first.index() == 0) {
      detail::Caught<T>& ended = std::get<0>(first);
      finished.failed = ended.failure != nullptr;
      finished.value = std::move(ended.value);
    }
    co_return finished;
  }

  boost::asio::any_io_executor executor_;
  std::shared_ptr<Shared> shared_;
  std::size_t spawned_ = 0;
};

}  // namespace shell
