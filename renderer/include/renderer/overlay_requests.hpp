#pragma once
// What the stage asks the overlay to paint: the classic battle screen while a
// classic-style battle runs and a while after it ends, a classic gift screen
// when one is due, or else the layout screen with the elements that apply now
// (the 3-D battle scene takes the battle's own elements when it shows them).
#include <cstdint>
#include <optional>
#include <string>

#include "renderer/overlay/overlay_request.hpp"
#include "renderer/settings_records.hpp"
#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"

namespace renderer {

// The nickname as the overlay paints it.
struct FlatNickname {
  std::string text;
  std::string shield;
  float size = 1.0f;
  bool show = false;
  NicknameStyle style = NicknameStyle::Flat;
  bool glitch = false;
};

enum class TrackPhase : std::uint8_t { Idle, Running, Ended };

// Which battle the classic screen follows, and since when.
struct ClassicBattleTrack {
  std::string battle_id;
  std::uint64_t shown_at_ms = 0;
  std::uint64_t ended_at_ms = 0;
  TrackPhase phase = TrackPhase::Idle;
  bool gift_screen = false;
  std::uint64_t gift_screen_until_ms = 0;
};

struct OverlayInputs {
  const std::optional<stage_overlay::model::BattleState>& battle;
  const std::optional<stage_overlay::model::NowPlaying>& now_playing;
  const std::optional<stage_overlay::model::OverlayLayout>& layout;
  const std::optional<FlatNickname>& nickname;
  bool battle_screens = false;
  bool nickname_in_battle = true;
  BattleStyle battle_style = BattleStyle::ThreeD;
  bool world = false;  // a world scene is loaded
};

// The battle hides the nickname (and the shield): battle screens on, the
// nickname not wanted in battle, and a battle running.
bool battle_hides_nickname(bool battle_screens, bool nickname_in_battle,
                           const std::optional<stage_overlay::model::BattleState>& battle);

// The request for now, moving `track` on; nothing shows nothing.
std::optional<overlay::OverlayRequest> overlay_request(const OverlayInputs& in, ClassicBattleTrack& track,
                                              std::uint64_t now_ms);

// The frame's battle timers: the ended screen's time or the gift screen's is up.
bool battle_timer_due(const ClassicBattleTrack& track, const std::optional<stage_overlay::model::BattleState>& battle,
                      std::uint64_t now_ms);

}  // namespace renderer
