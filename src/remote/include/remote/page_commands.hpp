#pragma once
// The remote play's page commands, for the command table, and the remote as the
// shared state its commands receive.
#include <vector>

#include "remote/remote.hpp"
#include "router/command.hpp"

namespace remote {

inline constexpr auto remote_param = router::state<Remote>("remote");

std::vector<router::Command> page_commands();

}  // namespace remote
