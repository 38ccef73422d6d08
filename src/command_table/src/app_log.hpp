/*
 * Hands `app_log` to the table as a one-row list.
 */
#pragma once
#include <vector>

#include "router/command.hpp"

namespace command_table {

std::vector<router::Command> app_log_command();

}  // namespace command_table
