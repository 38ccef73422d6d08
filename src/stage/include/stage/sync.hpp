#pragma once
// The stage settings kept in step with the account's copy on the web service,
// and the front-end commands that change or sync them.
#include <expected>

#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "stage/records.hpp"
#include "stage/stage.hpp"

namespace shell {
class App;
}

namespace stage {

// Syncs with the signed-in account's copy (signed out: no request), then
// announces and gives the snapshot. Never fails: a failed exchange is the
// line "stage sync failed: {code}" on standard error and changes nothing.
boost::asio::awaitable<Snapshot> refresh(shell::App& app);

// stage_set: the change, announced, then synced; the sync's snapshot.
boost::asio::awaitable<std::expected<Snapshot, api::ApiError>> stage_set(shell::App& app, Stage& stage,
                                                                         json::Value patch);

// stage_support_undo: asks the service to undo remote support's changes,
// then syncs. Signed out or a failed request fails the command.
boost::asio::awaitable<std::expected<Snapshot, api::ApiError>> stage_support_undo(shell::App& app);

}  // namespace stage
