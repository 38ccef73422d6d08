#pragma once
// The powers' page commands, for the command table, and the powers board as the
// shared state its commands receive.
#include <vector>

#include "powers/board.hpp"
#include "router/command.hpp"

namespace powers {

inline constexpr auto board_param = router::state<board::State>("powersBoard");

std::vector<router::Command> page_commands();

}  // namespace powers
