#pragma once
// The first of two or more operations to end, the others cancelled: the
// awaitable `||` of a coroutine, run on a strand of its own. On an executor
// with several threads, halves that end together would otherwise end the
// wait at once on two threads, and the half that won would cancel the other
// while that other clears its cancellation slot. Every such race waits here.
//
//   auto first = co_await base::first_of(done.async_receive(use_awaitable), timer.async_wait(use_awaitable));
//   if (first.index() == 1) ...  // the timer came first
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace base {
namespace detail::first_of {

using namespace boost::asio::experimental::awaitable_operators;

// What `a || b || ...` gives: a variant with one alternative per operation
// in their order (std::monostate for those without a value).
template <typename... T>
using Result = typename decltype((... || std::declval<boost::asio::awaitable<T>>()))::value_type;

template <typename... T>
boost::asio::awaitable<Result<T...>> race(boost::asio::awaitable<T>... operations) {
  // Named: g++ 12 destroys a temporary around co_await twice.
  Result<T...> first = co_await (... || std::move(operations));
  co_return first;
}

}  // namespace detail::first_of

template <typename... T>
  requires(sizeof...(T) >= 2)
boost::asio::awaitable<detail::first_of::Result<T...>> first_of(boost::asio::awaitable<T>... operations) {
  auto strand = boost::asio::make_strand(co_await boost::asio::this_coro::executor);
  co_return co_await boost::asio::co_spawn(strand, detail::first_of::race(std::move(operations)...),
                                           boost::asio::use_awaitable);
}

}  // namespace base
