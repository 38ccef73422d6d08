#pragma once
// The podcast guests' page commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace podcast_guests {

std::vector<router::Command> page_commands();

}  // namespace podcast_guests
