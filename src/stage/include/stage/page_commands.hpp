#pragma once
// The stage's page commands, for the command table, and the stage and its live
// rules as the shared state its commands receive.
#include <vector>

#include "router/command.hpp"
#include "stage/stage.hpp"
#include "stagerules/stagerules.hpp"

namespace stage {

inline constexpr auto stage_param = router::state<Stage>("stage");
// The live stage rules, which the studio registers beside the stage.
inline constexpr auto rules_param = router::state<::stagerules::Live>("stageRules");

std::vector<router::Command> page_commands();

}  // namespace stage
