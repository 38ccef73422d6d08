#pragma once
// The show link's status command, for the command table.
#include <vector>

#include "router/command.hpp"

namespace stagelink {

std::vector<router::Command> page_commands();

}  // namespace stagelink
