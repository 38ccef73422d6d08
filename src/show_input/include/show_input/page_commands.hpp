#pragma once
// The live show events the main window sends, for the command table.
#include <vector>

#include "router/command.hpp"

namespace show_input {

std::vector<router::Command> page_commands();

}  // namespace show_input
