#pragma once
// The rim light's page commands, for the command table, and the rim light as the
// shared state its commands receive.
#include <vector>

#include "rim/rim.hpp"
#include "router/command.hpp"

namespace rim {

inline constexpr auto rim_param = router::state<Rim>("rim");

std::vector<router::Command> page_commands();

}  // namespace rim
