#pragma once
// The web API's admin commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace library_admin {

std::vector<router::Command> page_commands();

}  // namespace library_admin
