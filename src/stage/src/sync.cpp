// The exchange of the stage settings with the web service's copy.
#include "api/api.hpp"
#include "stage/settings.hpp"
#include "stage/stage.hpp"

namespace stage {
namespace {

// "pending" null and "pending" absent both mean nothing is due.
std::optional<json::Value> due(const std::optional<json::Value>& pending) {
  if (!pending || pending->is_null()) return std::nullopt;
  return pending;
}

// The push answers that make the sync take the service's copy instead.
bool taken_back(std::uint16_t status) { return status == 400 || status == 409 || status == 413; }

}  // namespace

Cache Stage::synced_record(std::optional<json::Value> service_copy, std::uint64_t rev, bool conflict, bool refused,
                           bool support, const std::optional<json::Value>& pushed) const {
  // A service document that fails the checks is never stored.
  json::Value document = service_copy && valid(*service_copy) ? std::move(*service_copy) : cache_.settings;
  Cache record{std::move(document), rev, std::nullopt, conflict, refused, support ? std::optional(rev) : std::nullopt};
  // Changes made while the request ran are re-applied, unless the service
  // refused the push: then every local change is dropped.
  const auto current = due(cache_.pending);
  if (refused || current == pushed) return record;
  if (current) {
    merge(record.settings, *current);
    if (!valid(record.settings)) record.settings = cache_.settings;
  }
  record.pending = current;
  return record;
}

boost::asio::awaitable<std::expected<void, api::ApiError>> Stage::sync(const api::Api& client, std::string token) {
  const auto held = co_await sync_lock_.lock();
  Cache copied;
  {
    std::lock_guard lock(cache_mutex_);
    copied = cache_;
  }
  const auto pushed = due(copied.pending);
  bool conflict = copied.conflict;
  bool refused = copied.refused;
  std::optional<json::Value> service_copy;
  std::uint64_t rev = 0;
  bool support = false;
  bool fetch = !pushed;
  if (pushed) {
    auto put = co_await client.stage_put(token, copied.settings, copied.rev);
    if (put) {
      service_copy = std::move(copied.settings);
      rev = put->rev;
      conflict = refused = false;
    } else if (taken_back(put.error().status)) {
      conflict = put.error().status == 409;
      refused = !conflict;
      fetch = true;
    } else {
      co_return std::unexpected(std::move(put.error()));
    }
  }
  if (fetch) {
    auto remote = co_await client.stage_get(token);
    if (!remote) co_return std::unexpected(std::move(remote.error()));
    if (remote->settings && !remote->settings->is_null()) service_copy = std::move(remote->settings);
    rev = remote->rev;
    support = remote->support && remote->support->rev == remote->rev;
  }
  {
    std::lock_guard lock(cache_mutex_);
    Cache record = synced_record(std::move(service_copy), rev, conflict, refused, support, pushed);
    if (auto saved = save(record); !saved) co_return saved;
    cache_ = std::move(record);
  }
  touch();
  co_return std::expected<void, api::ApiError>{};
}

}  // namespace stage
