#pragma once
// What the camera set-up entries of the command table share: the device lists
// and event sink the set-up handlers take, and the turning of their answers
// into the router's.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "player/engine/live_switch.hpp"
#include "player/engine/player.hpp"
#include "player/setup/commands.hpp"
#include "player/setup/settings.hpp"
#include "router/result.hpp"
#include "shell/app.hpp"

namespace router::table {

// The attached devices, over the webcam backend: one for the whole process.
::player::setup::Devices& setup_devices();

// Sends the set-up's events to every window.
using ::player::engine::setup_emit;

Result to_result(std::expected<void, api::ApiError> done);
Result to_result(std::expected<std::string, api::ApiError> id);
Result to_result(std::expected<json::Value, api::ApiError> value);
Result to_result(json::Value value);

// The failure of a set-up command on a player started without camera control.
Failure no_camera_control();

// Runs `handler` on the player's camera control and answers with what it gives.
template <typename Handler>
Result on_camera_ctl(const ::player::engine::Player& player, Handler&& handler) {
  const auto& ctl = player.shared().ctl;
  if (!ctl) return std::unexpected(no_camera_control());
  return to_result(std::forward<Handler>(handler)(*ctl));
}

// The newest preview picture newer than `after`, waited for on the blocking
// pool; "scene" in `which` asks for the scene editor's preview.
Task preview_frame(std::uint64_t after, std::optional<std::string> which, shell::App& app,
                   std::shared_ptr<::player::engine::Player> player);

}  // namespace router::table
