#pragma once
// The live set-up's page commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace tls {

std::vector<router::Command> page_commands();

}  // namespace tls
