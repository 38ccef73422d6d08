#pragma once
// The triggers' page commands, for the command table, and the triggers as the
// shared state its commands receive.
#include <vector>

#include "router/command.hpp"
#include "triggers/triggers.hpp"

namespace triggers {

inline constexpr auto triggers_param = router::state<Triggers>("triggers");

std::vector<router::Command> page_commands();

}  // namespace triggers
