#pragma once
// The show switches' page commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace show_switches {

std::vector<router::Command> page_commands();

}  // namespace show_switches
