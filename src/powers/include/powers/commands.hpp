#pragma once
// The power editor's commands that are more than one board operation.
#include <boost/asio/awaitable.hpp>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "api/api.hpp"
#include "api/generation.hpp"
#include "json/value.hpp"
#include "player/setup/camera_ctl.hpp"
#include "powers/board.hpp"

namespace powers {

// Stores the cleaned list, lets the stage sync with the web service, and
// returns the list that is active afterwards, telling the pages again when
// the sync brought another one. "save_failed" when it could not be stored.
boost::asio::awaitable<std::expected<std::vector<model::Power>, std::string>> save_synced(board::State& state,
                                                                                          json::Array values);

// The web service's power styles, cleaned for the editor.
boost::asio::awaitable<std::expected<api::PowerChoices, api::ApiError>> power_styles(const api::Api& api);

// Sets the camera's power focus and saves it; "save_failed" when the save
// failed (the setting stays changed in memory).
std::expected<void, std::string> power_focus_set(player::setup::CameraCtl& ctl, bool on);

}  // namespace powers
