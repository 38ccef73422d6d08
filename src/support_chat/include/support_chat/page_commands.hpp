#pragma once
// The support chat's page commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace support_chat {

std::vector<router::Command> page_commands();

}  // namespace support_chat
