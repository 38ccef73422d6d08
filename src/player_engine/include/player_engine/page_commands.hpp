#pragma once
// The player's page commands, for the command table, and the player as the shared
// state its commands and other modules' commands receive.
#include <vector>

#include "player_engine/player.hpp"
#include "router/command.hpp"

namespace player_engine {

inline constexpr auto player_param = router::state<Player>("player");

std::vector<router::Command> page_commands();

}  // namespace player_engine
