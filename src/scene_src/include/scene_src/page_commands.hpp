#pragma once
// The window and display lists the scene editor asks for, for the command table.
#include <vector>

#include "router/command.hpp"

namespace scene_src {

std::vector<router::Command> page_commands();

}  // namespace scene_src
