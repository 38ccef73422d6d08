#pragma once
// The podcast voices' level command, for the command table.
#include <vector>

#include "router/command.hpp"

namespace podcast_voice {

std::vector<router::Command> page_commands();

}  // namespace podcast_voice
