#pragma once
// A time limit around one asynchronous operation.
#include <chrono>
#include <optional>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace shell {

// The operation's result, or none when `limit` ran out first. The operation
// is then cancelled where it stands and its end awaited, so nothing of it
// runs on after this returns.
template <typename T>
boost::asio::awaitable<std::optional<T>> within(boost::asio::awaitable<T> operation,
                                               std::chrono::steady_clock::duration limit) {
  using namespace boost::asio::experimental::awaitable_operators;
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, limit);
  auto first = co_await (std::move(operation) || timer.async_wait(boost::asio::use_awaitable));
  if (first.index() != 0) co_return std::nullopt;
  co_return std::get<0>(std::move(first));
}

}  // namespace shell
