#pragma once
// The lines the studio writes to the stage renderer (each without its line
// feed; the writer thread adds it).
#include <filesystem>
#include <optional>
#include <string>

#include "json/value.hpp"
#include "stage_battle/battle.hpp"
#include "stage_overlay/battle.hpp"

namespace stage_output {

// {"settings": monitor, "assetsDir": folder}. When the monitor value is an
// object its "display" key is set to the display id, or null without one (an
// existing key keeps its place). Path bytes that are not UTF-8 become U+FFFD.
std::string settings_line(const json::Value& monitor, const std::optional<std::string>& display,
                          const std::filesystem::path& assets_folder);

// {"battle": record}
std::string battle_line(const stage_battle::BattleState& battle);

// {"nowPlaying": {"title","artist"} or null}
std::string now_playing_line(const std::optional<stage_overlay::model::NowPlaying>& track);

}  // namespace stage_output
