#pragma once
// The camera device's page commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace camera_device {

std::vector<router::Command> page_commands();

}  // namespace camera_device
