#pragma once
// A time limit around one asynchronous operation.
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace shell {

namespace detail {

// The operation's value or its failure, as a value: racing operations end
// the race when one of them succeeds, so a failure must count as an end too.
template <typename T>
struct Caught {
  std::optional<T> value;
  std::exception_ptr failure;
};

template <typename T>
boost::asio::awaitable<Caught<T>> caught(boost::asio::awaitable<T> operation) {
  // The value gets a name: g++ 12 destroys a temporary around co_await twice.
  try {
    T value = co_await std::move(operation);
    co_return Caught<T>{std::move(value), nullptr};
  } catch (...) {
    co_return Caught<T>{std::nullopt, std::current_exception()};
  }
}

template <typename T>
boost::asio::awaitable<std::optional<T>> race(boost::asio::awaitable<T> operation,
                                             std::chrono::steady_clock::duration limit) {
  using namespace boost::asio::experimental::awaitable_operators;
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, limit);
  auto first = co_await (caught(std::move(operation)) || timer.async_wait(boost::asio::use_awaitable));
  if (first.index() != 0) co_return std::nullopt;
  Caught<T>& ended = std::get<0>(first);
  if (ended.failure) std::rethrow_exception(ended.failure);
  co_return std::move(ended.value);
}

}  // namespace detail

// The operation's result, or none when `limit` ran out first. The operation
// is then cancelled where it stands and its end awaited, so nothing of it
// runs on after this returns. A failure of the operation passes through.
// The race runs on a strand: on an executor with several threads the
// operation could end on one thread while the race still sets up its timer's
// side on another, and the race's shared state was then read after its end.
template <typename T>
boost::asio::awaitable<std::optional<T>> within(boost::asio::awaitable<T> operation,
                                               std::chrono::steady_clock::duration limit) {
  auto strand = boost::asio::make_strand(co_await boost::asio::this_coro::executor);
  co_return co_await boost::asio::co_spawn(strand, detail::race(std::move(operation), limit),
                                           boost::asio::use_awaitable);
}

}  // namespace shell
