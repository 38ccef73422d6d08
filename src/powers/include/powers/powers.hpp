#pragma once
// The operations on the power board that every caller goes through: the
// front end's commands, the hot-keys, the show, the stage rules, the player's
// state hook and the overlay's per-frame step. Operations that need the list
// reload it from the stage document first; `tick`, `on_player_state`,
// `power_live` and `running` work on the board as it is.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "player_engine/state.hpp"
#include "powers/board.hpp"
#include "powers/links.hpp"
#include "powers/model.hpp"

namespace powers {

std::vector<model::Power> power_list(board::State& state);
// The id of the power at a 0-based position of the active list.
std::optional<std::string> id_at(board::State& state, std::size_t position);

// Fires a power; the error code "unknown_power" or "not_ready". An automatic
// source does nothing while the "powers" show switch is off.
std::optional<std::string> fire_from(board::State& state, const std::string& id, Source source);
// Stops the running power, its clip too, and announces the stop.
void stop(board::State& state);

// "power://state" to every window, then a touch of the stage.
void announce(Links& links, const model::PowerState& state);
// "power://list" to every window.
void told_list(Links& links);

// Cleans and stores a list in the stage document; "save_failed" when it
// cannot be stored. One step shared by the editor's save and the battle-deck
// import.
std::expected<std::vector<model::Power>, std::string> set(board::State& state, std::span<const json::Value> values);
// Keeps the pages' sample powers and offers each once to the stored list.
std::vector<model::Power> power_samples(board::State& state, std::span<const json::Value> rows);

// The overlay's per-frame step at the wall-clock time `now`.
board::Tick tick(board::State& state, std::uint64_t now);
// Follows a running clip through the player's states.
std::optional<model::PowerState> on_player_state(board::State& state, const player_engine::PlayerState& player_state);
// The player's state hook: a clip power that ended loses its camera clip and
// is announced.
void follow_player(board::State& state, const player_engine::PlayerState& player_state);
std::optional<model::PowerState> power_live(board::State& state);
bool running(board::State& state);

// A room-effects pack by name; a pack that fails to load is reported.
std::optional<FxPack> load_fx(Links& links, std::string_view name);
// The length of the pack of power `id`, when it has one that loads.
std::optional<std::uint64_t> fx_ms(board::State& state, const std::string& id);

// Puts a cached clip on the camera as the power clip and plays it; the path
// handed to the player, or none.
std::optional<std::string> play_clip(Links& links, const std::string& clip_id, Source source, bool behind,
                                     const std::optional<std::string>& fx);
// Plays a clip that ships with the studio, copying it into the clip cache
// first unless a copy of the same size is there; the error's text or code.
std::optional<std::string> play_shipped(Links& links, const std::string& id, const std::filesystem::path& file,
                                        Source source);

}  // namespace powers
