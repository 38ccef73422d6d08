#pragma once
// The show mode's page commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace showmode {

std::vector<router::Command> page_commands();

}  // namespace showmode
