#pragma once
// Side files fetched in one parallel batch: one task per item, all started
// at once, each under its own time limit; a task that runs out of time or
// ends abnormally leaves its entry empty.
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "api/api.hpp"

namespace library::batch {

namespace asio = boost::asio;
using Found = std::optional<std::filesystem::path>;
using Ended = asio::experimental::concurrent_channel<void(boost::system::error_code)>;
template <typename Item>
using Fetch = asio::awaitable<Found> (*)(api::Api, std::filesystem::path, Item);

template <typename Item>
asio::awaitable<Found> within(Fetch<Item> fetch, api::Api api, std::filesystem::path folder, Item item,
                              std::chrono::milliseconds limit) {
  using namespace asio::experimental::awaitable_operators;
  asio::steady_timer timer(co_await asio::this_coro::executor, limit);
  auto first = co_await (fetch(std::move(api), std::move(folder), std::move(item)) ||
                         timer.async_wait(asio::use_awaitable));
  if (first.index() == 0) co_return std::get<0>(std::move(first));
  co_return std::nullopt;
}

// One entry per item, in item order. Each task reports its end on a channel
// that is safe across threads, and the caller waits for as many reports as
// there are tasks: every task has written its own entry before it reports.
template <typename Item>
asio::awaitable<std::vector<Found>> run(Fetch<Item> fetch, const api::Api& api, const std::filesystem::path& folder,
                                        std::vector<Item> items, std::chrono::milliseconds limit) {
  const auto executor = co_await asio::this_coro::executor;
  auto found = std::make_shared<std::vector<Found>>(items.size());
  auto ended = std::make_shared<Ended>(executor, items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    asio::co_spawn(executor, within(fetch, api, folder, std::move(items[i]), limit),
                   [found, ended, i](std::exception_ptr failure, Found path) {
                     if (!failure) (*found)[i] = std::move(path);
                     ended->try_send(boost::system::error_code{});
                   });
  }
  for (std::size_t i = 0; i < found->size(); ++i) co_await ended->async_receive(asio::use_awaitable);
  co_return std::move(*found);
}

}  // namespace library::batch
