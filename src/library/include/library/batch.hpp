#pragma once
// Side files fetched in one parallel batch: one task per item, all started at
// once, each under its own time limit. Outcomes are taken as the tasks finish
// and put back at their item's position; when a task ends without an outcome
// (it failed), no further outcome is taken and the tasks still running are
// cancelled, their entries left empty.
#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/this_coro.hpp>

#include "api/api.hpp"
#include "shell/task_set.hpp"
#include "shell/time_limit.hpp"

namespace library::batch {

using Found = std::optional<std::filesystem::path>;
// A fetch of one item, with what every fetch of the batch shares after it
// (objects that outlive the batch, passed by reference).
template <typename Item, typename... Shared>
using Fetch = boost::asio::awaitable<Found> (*)(api::Api, std::filesystem::path, Item, Shared&...);

// One task: the fetch with its own copies, nothing when the time runs out.
template <typename Item, typename... Shared>
boost::asio::awaitable<Found> within(Fetch<Item, Shared...> fetch, api::Api api, std::filesystem::path folder,
                                     Item item, std::chrono::milliseconds limit, Shared&... shared) {
  auto found = co_await shell::within(fetch(std::move(api), std::move(folder), std::move(item), shared...), limit);
  co_return found ? std::move(*found) : std::nullopt;
}

// One entry per item, in item order.
template <typename Item, typename... Shared>
boost::asio::awaitable<std::vector<Found>> run(Fetch<Item, Shared...> fetch, const api::Api& api,
                                               const std::filesystem::path& folder, std::vector<Item> items,
                                               std::chrono::milliseconds limit, Shared&... shared) {
  std::vector<Found> found(items.size());
  shell::TaskSet<Found> tasks(co_await boost::asio::this_coro::executor, items.size());
  for (Item& item : items) tasks.spawn(within(fetch, api, folder, std::move(item), limit, shared...));
  std::size_t left = items.size();
  for (; left > 0; --left) {
    auto finished = co_await tasks.next();
    if (finished.failed) {
      tasks.stop();
      --left;
      break;
    }
    if (finished.value) found[finished.index] = std::move(*finished.value);
  }
  // The stopped tasks end at once; none outlives the batch.
  for (; left > 0; --left) co_await tasks.next();
  co_return found;
}

}  // namespace library::batch
