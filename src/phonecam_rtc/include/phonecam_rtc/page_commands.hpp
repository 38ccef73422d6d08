#pragma once
// The phone peers' signalling commands, for the command table, and the peers'
// stack as the shared state they receive.
#include <vector>

#include "phonecam_rtc/answer.hpp"
#include "router/command.hpp"

namespace phonecam_rtc {

// Where the phone answers' peers come from, registered at start-up.
inline constexpr auto stack_param = router::state<Stack>("phoneStack");

std::vector<router::Command> page_commands();

}  // namespace phonecam_rtc
