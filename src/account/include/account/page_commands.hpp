#pragma once
// The account's and the studio's page commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace account {

std::vector<router::Command> page_commands();

}  // namespace account
