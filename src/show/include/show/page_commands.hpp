#pragma once
// The show host's page commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace show {

std::vector<router::Command> page_commands();

}  // namespace show
