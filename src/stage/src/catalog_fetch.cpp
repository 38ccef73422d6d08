/*
 * Downloads the catalogue and keeps a copy with its entity tag in the data folder. The stored copy
 * serves twice: its tag makes the next request conditional, and its catalogue answers when the
 * download gives nothing usable. Only without such a copy does a failure reach the caller as an
 * error.
 */
#include "stage/catalog_fetch.hpp"

#include <algorithm>
#include <chrono>

#include "base/files.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"
#include "stage/files.hpp"
#include "stage/stage.hpp"

namespace stage {
namespace {

namespace fs = std::filesystem;
using Result = std::expected<Catalog, api::ApiError>;

constexpr std::chrono::seconds kCatalogTimeLimit{15};

// An absent or unreadable file simply counts as no copy, so the request then goes out without a
// tag.
std::optional<CatalogCache> stored_copy(const fs::path& file) {
  const auto bytes = base::read_file(file);
  if (!bytes) return std::nullopt;
  auto cache = json::read<CatalogCache>(*bytes);
  if (!cache) return std::nullopt;
  return std::move(*cache);
}

// A tag is kept only when it can go back in a header as it came.
std::optional<std::string> usable_tag(const api::http::Head& head) {
  auto tag = head.header("etag");
  // Tabs and the printable ASCII characters 32 to 126 pass; one other byte discards the tag, and
  // the next request is unconditional.
  if (tag && !std::ranges::all_of(*tag, [](char c) { return c == '\t' || (c >= 32 && c <= 126); }))
    tag.reset();
  return tag;
}

Result fallback(const std::optional<CatalogCache>& stored) {
  if (stored) return stored->catalog;
  return std::unexpected(api::ApiError::local("catalog_unreachable", std::string(kCatalogUnreachable)));
}

}  // namespace

boost::asio::awaitable<Result> catalog(const api::http::Client& client, std::string media_base, fs::path data_dir) {
  const fs::path file = data_dir / "stage-catalog.json";
  const std::optional<CatalogCache> stored = stored_copy(file);

  api::http::Request request;
  request.url = media_base + "catalog.json";
  request.time_limit = kCatalogTimeLimit;
  request.byte_cap = kCatalogBodyLimit;
  if (stored && stored->etag) request.headers.emplace_back("If-None-Match", *stored->etag);
  const api::http::Reply reply = co_await client.send(std::move(request));

  // A body broken off is judged as far as it came.
  if (reply.ending != api::http::Ending::Complete && reply.ending != api::http::Ending::BrokenOff)
    co_return fallback(stored);
  // Not found means an empty catalogue, not a failure; the stored file stays as it is.
  if (reply.head.status == 404) co_return Catalog{};
  // This also handles 304, the answer to a matching tag: the stored catalogue is then the current
  // one.
  if (reply.head.status != 200) co_return fallback(stored);
  auto fresh = read_catalog(reply.body);
  // A body cut short is normally no longer valid JSON and ends here with the stored copy.
  if (!fresh) co_return fallback(stored);
  // A copy that cannot be written costs only the next download.
  (void)write_atomic(file, json::write(CatalogCache{usable_tag(reply.head), *fresh}));
  co_return std::move(*fresh);
}

boost::asio::awaitable<Result> catalog(shell::App& app) {
  const auto stage = app.try_state<Stage>();
  const auto studio = app.try_state<library::Zovuzo>();
  if (!stage || !studio) co_return fallback(std::nullopt);
  auto fetching = catalog(studio->api.client(), media_base(), stage->data_dir());
  co_return co_await std::move(fetching);
}

}  // namespace stage
