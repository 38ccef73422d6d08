/*
 * Turns battle and now-playing records into JSON and battles back again, leaving the field work to
 * the json library. An absent track is written as JSON null, so its text is "null" and not empty.
 */
#include "json/read.hpp"
#include "json/write_record.hpp"
#include "stage_overlay/battle.hpp"

namespace stage_overlay::model {

std::expected<BattleState, json::Error> read_battle(const json::Value& value) {
  return json::read<BattleState>(value);
}

std::string battle_text(const BattleState& battle) { return json::write(battle, json::Style::Compact); }

json::Value now_playing_value(const std::optional<NowPlaying>& track) {
  return track ? json::to_value(*track) : json::Value(nullptr);
}

std::string now_playing_text(const std::optional<NowPlaying>& track) {
  return json::to_text(now_playing_value(track), json::Style::Compact);
}

}  // namespace stage_overlay::model
