#pragma once
// The stage configuration the renderer accepts from a "settings" line,
// and the readers of the message values.
#include <expected>
#include <optional>
#include <string>

#include "json/value.hpp"
#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"

namespace renderer {

// The stage display's records are the overlay documents' own.
using stage_overlay::model::Background;
using stage_overlay::model::BackgroundKind;
using stage_overlay::model::BattleStyle;
using stage_overlay::model::Monitor;
using stage_overlay::model::Nickname;
using stage_overlay::model::NicknameStyle;

// Each gives the record or the reading error's text.
std::expected<Monitor, std::string> read_monitor(const json::Value& value);
std::expected<std::optional<stage_overlay::model::NowPlaying>, std::string> read_now_playing(const json::Value& value);
std::expected<stage_overlay::model::BattleState, std::string> read_battle(const json::Value& value);

}  // namespace renderer
