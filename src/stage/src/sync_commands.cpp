// The sync as the studio starts it, and the commands around it.
#include <cstdio>

#include <fmt/core.h>

#include "api/api.hpp"
#include "base/log.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"
#include "stage/sync.hpp"
#include "token_store/token_store.hpp"

namespace stage {
namespace {

using Token = std::expected<std::optional<std::string>, api::ApiError>;

// The stored device token, read on the blocking pool (the keychain may block).
boost::asio::awaitable<Token> stored_token(shell::App& app, const token_store::TokenStore& store) {
  // Built before the co_await: g++ 12 destroys a closure inside a co_await expression twice.
  auto reading = app.runtime().blocking([&store] { return store.get(); });
  co_return co_await std::move(reading);
}

}  // namespace

boost::asio::awaitable<Snapshot> refresh(shell::App& app) {
  const auto stage = app.try_state<Stage>();
  const auto studio = app.try_state<library::Zovuzo>();
  if (stage && studio) {
    // Signed out, or a keychain that cannot be read: no request and no message.
    const Token token = co_await stored_token(app, *studio->token_store);
    if (token && *token) {
      auto syncing = stage->sync(studio->api, **token);
      if (const auto synced = co_await std::move(syncing); !synced)
        base::log_error(fmt::format("stage sync failed: {}", synced.error().code));
    }
  }
  co_return announce(app);
}

boost::asio::awaitable<std::expected<Snapshot, api::ApiError>> stage_set(shell::App& app, Stage& stage,
                                                                         json::Value patch) {
  if (auto changed = stage.change(patch); !changed) co_return std::unexpected(std::move(changed.error()));
  announce(app);
  co_return co_await refresh(app);
}

boost::asio::awaitable<std::expected<Snapshot, api::ApiError>> stage_support_undo(shell::App& app) {
  const auto studio = app.try_state<library::Zovuzo>();
  if (!studio) co_return std::unexpected(api::signed_out());
  const Token stored = co_await stored_token(app, *studio->token_store);
  if (!stored) co_return std::unexpected(stored.error());
  if (!*stored) co_return std::unexpected(api::signed_out());
  auto undoing = studio->api.stage_support_undo(**stored);
  if (auto undone = co_await std::move(undoing); !undone) co_return std::unexpected(std::move(undone.error()));
  co_return co_await refresh(app);
}

}  // namespace stage
