#include "gift_images/prefetch.hpp"

#include <utility>

#include "library/downloads.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"

namespace gift_images {
namespace {

namespace asio = boost::asio;

asio::awaitable<bool> get_one(shell::App& app, GiftImages& store, std::uint64_t id, std::optional<std::string> url) {
  const auto studio = app.try_state<library::Zovuzo>();
  if (!studio) co_return false;
  if (url) {
    const bool placed = co_await store.download(studio->api, *url, id);
    co_return placed;
  }
  auto token = co_await library::token(*studio, app.runtime().blocking_executor());
  if (!token) co_return false;
  std::vector<std::uint64_t> ids{id};
  co_await store.fetch(studio->api, *token, std::move(ids));
  co_return store.stored(id);
}

asio::awaitable<void> get_and_tell(shell::App& app, GiftImages& store, std::uint64_t id,
                                   std::optional<std::string> url, std::function<void()> placed) {
  bool ok = false;
  try {
    ok = co_await get_one(app, store, id, std::move(url));
  } catch (...) {
    store.done(id);
    throw;
  }
  store.done(id);
  if (ok && placed) placed();
}

}  // namespace

asio::awaitable<void> prefetch(shell::App& app, GiftImages& store) {
  const auto studio = app.try_state<library::Zovuzo>();
  if (!studio) co_return;
  auto token = co_await library::token(*studio, app.runtime().blocking_executor());
  if (!token) co_return;
  co_await store.fetch(studio->api, std::move(*token), known_ids());
}

void spawn(shell::App& app, GiftImages& store, std::uint64_t id, std::optional<std::string> url,
           std::function<void()> placed) {
  app.runtime().spawn(get_and_tell(app, store, id, std::move(url), std::move(placed)));
}

}  // namespace gift_images
