#pragma once
// The Stream Deck's page commands, for the command table, and the deck service as
// the shared state its commands receive.
#include <vector>

#include "router/command.hpp"
#include "streamdeck/service.hpp"

namespace streamdeck {

inline constexpr auto deck_param = router::state<DeckService>("deck");

std::vector<router::Command> page_commands();

}  // namespace streamdeck
