#pragma once
// Fetching the stage catalogue from the media host, with its local copy
// "stage-catalog.json" as the answer whenever the host gives no usable one.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "api/http.hpp"
#include "stage/catalog.hpp"

namespace shell {
class App;
}

namespace stage {

inline constexpr std::string_view kCatalogUnreachable =
    "Could not load backgrounds. Check your connection and try again.";
inline constexpr std::size_t kCatalogBodyLimit = 1 << 20;

// The catalogue at `media_base` + "catalog.json", asked with the stored
// copy's entity tag; a 404 gives an empty catalogue. Every other failure
// falls back to the stored copy, or "catalog_unreachable" without one.
boost::asio::awaitable<std::expected<Catalog, api::ApiError>> catalog(const api::http::Client& client,
                                                                      std::string media_base,
                                                                      std::filesystem::path data_dir);

// The same with the studio's HTTP client, the media base and the stage's folder.
boost::asio::awaitable<std::expected<Catalog, api::ApiError>> catalog(shell::App& app);

}  // namespace stage
