#pragma once
// The scene commands the pages call, for the command table.
#include <vector>

#include "router/command.hpp"

namespace scenes {

std::vector<router::Command> page_commands();

}  // namespace scenes
