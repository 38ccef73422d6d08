/*
 * Declares a function that returns command rows in a vector.
 */
#pragma once
#include <vector>

#include "router/command.hpp"

namespace router::table {

std::vector<Command> app_log_command();

}  // namespace router::table
