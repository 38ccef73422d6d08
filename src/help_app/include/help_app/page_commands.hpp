#pragma once
// The remote-support commands of the two support windows and the main window,
// for the command table.
#include <vector>

#include "router/command.hpp"

namespace help_app {

std::vector<router::Command> page_commands();

}  // namespace help_app
