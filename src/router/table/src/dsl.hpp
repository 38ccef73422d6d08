#pragma once
// The short words the command table is written in.
#include <vector>

#include "library/page_commands.hpp"
#include "mixer/page_commands.hpp"
#include "player/engine/page_commands.hpp"
#include "powers/page_commands.hpp"
#include "remote/page_commands.hpp"
#include "rim/page_commands.hpp"
#include "router/command.hpp"
#include "stage/page_commands.hpp"
#include "streamdeck/service.hpp"
#include "triggers/page_commands.hpp"

namespace router::table {

using namespace router::kinds;

// The shared state objects, named as the handlers' parameters are.
inline constexpr auto player = ::player::engine::player_param;
inline constexpr auto studio = ::library::studio_param;
inline constexpr auto stage = ::stage::stage_param;
inline constexpr auto stage_rules = ::stage::rules_param;
inline constexpr auto powers_board = ::powers::board_param;
inline constexpr auto triggers = ::triggers::triggers_param;
inline constexpr auto mixer = ::mixer::mixer_param;
inline constexpr auto deck = state<streamdeck::DeckService>("deck");
inline constexpr auto remote = ::remote::remote_param;
inline constexpr auto rim = ::rim::rim_param;

// Each part of the table, by the subsystem that owns the handlers.
void add_app_log(std::vector<Command>& table);
void add_phone_mixer_captions_deck(std::vector<Command>& table);

}  // namespace router::table
