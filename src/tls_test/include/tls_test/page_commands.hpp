#pragma once
// The live set-up's test and fix commands, for the command table.
#include <vector>

#include "router/command.hpp"

namespace tls_test {

std::vector<router::Command> page_commands();

}  // namespace tls_test
