#pragma once
// The camera set-up's page commands, for the command table, and the way each
// reaches the player's camera control.
#include <utility>
#include <vector>

#include "player_engine/player.hpp"
#include "router/command.hpp"

namespace player_setup_preview {

// The failure of a set-up command on a player started without camera control.
router::Failure no_camera_control();

// Runs `handler` on the player's camera control and answers with what it gives.
template <typename Handler>
router::Result on_camera_ctl(const player_engine::Player& player, Handler&& handler) {
  const auto& ctl = player.shared().ctl;
  if (!ctl) return std::unexpected(no_camera_control());
  return router::to_result(std::forward<Handler>(handler)(*ctl));
}

std::vector<router::Command> page_commands();

}  // namespace player_setup_preview
