#pragma once
// The update commands the pages call, for the command table.
#include <vector>

#include "router/command.hpp"

namespace updater {

std::vector<router::Command> page_commands();

}  // namespace updater
