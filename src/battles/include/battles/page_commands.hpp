#pragma once
// The battle finder's page commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace battles {

std::vector<router::Command> page_commands();

}  // namespace battles
