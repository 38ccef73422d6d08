#pragma once
// The page's report of where the streamer is, for the command table.
#include <vector>

#include "router/command.hpp"

namespace support_report {

std::vector<router::Command> page_commands();

}  // namespace support_report
