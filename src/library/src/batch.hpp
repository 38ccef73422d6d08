#pragma once
// Side files fetched in one parallel batch: one task per item, all started
// at once, each under its own time limit; a task that runs out of time or
// ends abnormally leaves its entry empty.
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "api/api.hpp"

namespace library::batch {

namespace asio = boost::asio;
using Found = std::optional<std::filesystem::path>;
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

// One entry per item, in item order.
template <typename Item>
asio::awaitable<std::vector<Found>> run(Fetch<Item> fetch, const api::Api& api, const std::filesystem::path& folder,
                                        std::vector<Item> items, std::chrono::milliseconds limit) {
  std::vector<Found> found(items.size());
  if (items.empty()) co_return found;
  const auto executor = co_await asio::this_coro::executor;
  using Task = decltype(asio::co_spawn(executor, within(fetch, api, folder, std::move(items[0]), limit), asio::deferred));
  std::vector<Task> tasks;
  tasks.reserve(items.size());
  for (Item& item : items)
    tasks.push_back(asio::co_spawn(executor, within(fetch, api, folder, std::move(item), limit), asio::deferred));
  auto [order, failures, results] = co_await asio::experimental::make_parallel_group(std::move(tasks))
                                        .async_wait(asio::experimental::wait_for_all(), asio::use_awaitable);
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!failures[i]) found[i] = std::move(results[i]);
  co_return found;
}

}  // namespace library::batch
