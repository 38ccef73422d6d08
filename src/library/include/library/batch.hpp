#pragma once
// Side files fetched in one parallel batch: one task per item, all started at
// once, each under its own time limit. Outcomes are taken as the tasks finish
// and put back at their item's position; when a task ends without an outcome
// (it failed), no further outcome is taken and the tasks still running are
// cancelled, their entries left empty.
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "api/api.hpp"
#include "shell/time_limit.hpp"

namespace library::batch {

using Found = std::optional<std::filesystem::path>;
template <typename Item>
using Fetch = boost::asio::awaitable<Found> (*)(api::Api, std::filesystem::path, Item);

// One task: the fetch with its own copies, nothing when the time runs out.
template <typename Item>
boost::asio::awaitable<Found> within(Fetch<Item> fetch, api::Api api, std::filesystem::path folder, Item item,
                                     std::chrono::milliseconds limit) {
  auto found = co_await shell::within(fetch(std::move(api), std::move(folder), std::move(item)), limit);
  co_return found ? std::move(*found) : std::nullopt;
}

// One entry per item, in item order.
template <typename Item>
boost::asio::awaitable<std::vector<Found>> run(Fetch<Item> fetch, const api::Api& api,
                                               const std::filesystem::path& folder, std::vector<Item> items,
                                               std::chrono::milliseconds limit) {
  namespace asio = boost::asio;
  std::vector<Found> found(items.size());
  if (items.empty()) co_return found;
  const auto executor = co_await asio::this_coro::executor;
  using Task = decltype(asio::co_spawn(executor, std::declval<asio::awaitable<Found>>(), asio::deferred));
  std::vector<Task> tasks;
  tasks.reserve(items.size());
  for (Item& item : items)
    tasks.push_back(asio::co_spawn(executor, within(fetch, api, folder, std::move(item), limit), asio::deferred));
  auto ended = co_await asio::experimental::make_parallel_group(std::move(tasks))
                   .async_wait(asio::experimental::wait_for_one_error(), asio::use_awaitable);
  auto& [order, failures, paths] = ended;
  for (const std::size_t i : order) {
    if (failures[i]) break;
    found[i] = std::move(paths[i]);
  }
  co_return found;
}

}  // namespace library::batch
