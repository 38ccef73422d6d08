#pragma once
// The window commands the pages call, for the command table.
#include <vector>

#include "router/command.hpp"

namespace windows {

std::vector<router::Command> page_commands();

}  // namespace windows
