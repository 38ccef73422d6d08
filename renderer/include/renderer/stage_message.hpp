#pragma once
// What the renderer's input lines become, and the events its loop receives.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "renderer/settings_records.hpp"
#include "stage_overlay/battle.hpp"

namespace renderer {

struct SettingsMessage {
  Monitor monitor;  // cleaned: ids checked, size clamped, nickname text cut
  std::string assets_dir;
};
struct BattleMessage {
  stage_overlay::model::BattleState battle;
};
struct NowPlayingMessage {
  std::optional<stage_overlay::model::NowPlaying> now_playing;  // none: nothing plays
};
struct QuitMessage {};

using StageMessage = std::variant<SettingsMessage, BattleMessage, NowPlayingMessage, QuitMessage>;

// A line that was refused, with the text to reply.
struct ErrorEvent {
  std::string text;
};
// Standard input ended or failed.
struct InputClosed {};

using StageEvent =
    std::variant<SettingsMessage, BattleMessage, NowPlayingMessage, QuitMessage, ErrorEvent, InputClosed>;

// One trimmed, non-empty input line to a message, or the error text to reply.
std::expected<StageMessage, std::string> parse_stage_line(std::string_view line);

// 1 to 64 bytes of ASCII letters, digits, "-", "." and "_", not starting or
// ending with ".".
bool valid_asset_id(std::string_view id);

}  // namespace renderer
