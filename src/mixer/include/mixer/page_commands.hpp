#pragma once
// The audio mixer's page commands, for the command table, and the mixer as
// the shared state its commands receive.
#include <vector>

#include "mixer/commands.hpp"
#include "router/command.hpp"

namespace mixer {

inline constexpr auto mixer_param = router::state<commands::Mixer>("mixer");

std::vector<router::Command> page_commands();

}  // namespace mixer
