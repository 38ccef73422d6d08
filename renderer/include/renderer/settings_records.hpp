#pragma once
// The stage configuration the renderer accepts from a "settings" line,
// and the readers of the message values. The renderer knows more of the
// monitor than the studio's stage document does (the battle presentation,
// the nickname's shield and size) and reads it from an object by key or from
// an array by position; keys it does not know are skipped.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "json/record.hpp"
#include "json/value.hpp"
#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"

namespace renderer {

using stage_overlay::model::BackgroundKind;
using stage_overlay::model::NicknameStyle;

enum class BattleStyle : std::uint8_t { ThreeD, Flat, Classic };

struct Background {
  BackgroundKind kind = BackgroundKind::None;
  std::string id;  // the loop or world; empty with None
  friend bool operator==(const Background&, const Background&) = default;
};

struct Nickname {
  bool show = false;
  std::string text;
  NicknameStyle style = NicknameStyle::ThreeD;
  bool glitch = false;
  std::string shield;  // empty: no shield
  float size = 1.0f;
  friend bool operator==(const Nickname&, const Nickname&) = default;
};

// The stage display.
struct Monitor {
  std::optional<std::string> display;  // display identifier; none for "any"
  bool fullscreen = false;
  Background background;
  bool mirror = false;
  Nickname nickname;
  bool battle = false;
  BattleStyle battle_style = BattleStyle::ThreeD;
  bool nickname_in_battle = true;
  stage_overlay::model::OverlayLayout layout;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// Each gives the record or the reading error's text.
std::expected<Monitor, std::string> read_monitor(const json::Value& value);
std::expected<std::optional<stage_overlay::model::NowPlaying>, std::string> read_now_playing(const json::Value& value);
std::expected<stage_overlay::model::BattleState, std::string> read_battle(const json::Value& value);

}  // namespace renderer

template <>
inline constexpr auto json::shape<renderer::BattleStyle> =
    json::enumeration<renderer::BattleStyle>("3d", "flat", "classic");

template <>
inline constexpr auto json::shape<renderer::Background> = [] {
  using renderer::Background;
  return json::record("Background", json::field("kind", &Background::kind).required(),
                      json::field("id", &Background::id))
      .ignore_unknown();
}();

template <>
inline constexpr auto json::shape<renderer::Nickname> = [] {
  using renderer::Nickname;
  return json::record("Nickname", json::field("show", &Nickname::show).required(),
                      json::field("text", &Nickname::text).required(),
                      json::field("style", &Nickname::style).required(),
                      json::field("glitch", &Nickname::glitch).required(),
                      json::field("shield", &Nickname::shield).omit_when([](const std::string& id) { return id.empty(); }),
                      json::field("size", &Nickname::size).omit_when([](float size) { return size == 1.0f; }))
      .ignore_unknown();
}();

template <>
inline constexpr auto json::shape<renderer::Monitor> = [] {
  using renderer::Monitor;
  return json::record("Monitor", json::field("display", &Monitor::display),
                      json::field("fullscreen", &Monitor::fullscreen).required(),
                      json::field("background", &Monitor::background).required(),
                      json::field("mirror", &Monitor::mirror).required(),
                      json::field("nickname", &Monitor::nickname).required(),
                      json::field("battle", &Monitor::battle).required(),
                      json::field("battleStyle", &Monitor::battle_style),
                      json::field("nicknameInBattle", &Monitor::nickname_in_battle).omit_when([](bool in) { return in; }),
                      json::field("layout", &Monitor::layout).required())
      .ignore_unknown();
}();
