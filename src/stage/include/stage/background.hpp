#pragma once
// Making the chosen background and shield present in the stage assets
// folder before the renderer is told about them: catalogue loops and worlds
// from the media host, clips of the user's library as loops and shields.
#include <expected>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "stage/catalog.hpp"

namespace shell {
class App;
}

namespace stage {

enum class CatalogList { Loops, Worlds };

// The first entry of the list with exactly this id; "bad_asset" when there is
// none, the catalogue's own error when it cannot be had.
boost::asio::awaitable<std::expected<Item, api::ApiError>> entry(shell::App& app, CatalogList list, std::string id);

// The background of the stored settings (never the preview): "none" and
// unknown kinds need nothing; a loop on disk is used as it is; a world falls
// back to its installed version whatever fails.
boost::asio::awaitable<std::expected<void, api::ApiError>> background(shell::App& app);

// The shield of the shown settings into "shields". Never fails: a problem is
// one line on the standard error stream and the stage goes on without it.
boost::asio::awaitable<void> shield(shell::App& app);

}  // namespace stage
