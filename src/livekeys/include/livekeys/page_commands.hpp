#pragma once
// The stage rules' saving command, which republishes them to the keys, for the
// command table.
#include <vector>

#include "router/command.hpp"

namespace livekeys {

std::vector<router::Command> page_commands();

}  // namespace livekeys
