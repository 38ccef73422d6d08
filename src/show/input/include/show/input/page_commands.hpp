#pragma once
// The live show events the main window sends, for the command table.
#include <vector>

#include "router/command.hpp"

namespace show::input {

std::vector<router::Command> page_commands();

}  // namespace show::input
