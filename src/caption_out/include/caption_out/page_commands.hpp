#pragma once
// The live captions' page commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace caption_out {

std::vector<router::Command> page_commands();

}  // namespace caption_out
