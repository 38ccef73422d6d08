/*
 * Decides what the overlay shows, as a request for the painter or none. In the classic style a
 * track remembers the battle being followed, from running through its ended screen, and a big gift
 * screen can come after it. Otherwise the user's layout is filtered down to what fits the moment
 * and the flat nickname is added. The caller keeps the track between calls and uses
 * battle_timer_due to learn when a timed screen has run out.
 */
#include "renderer/overlay_requests.hpp"

#include <algorithm>
#include <utility>

#include "stage_overlay/classic/timing.hpp"
#include "stage_overlay/render.hpp"

namespace renderer {
namespace {

using stage_overlay::model::BattleState;
using stage_overlay::model::Element;
using stage_overlay::model::Kind;
using stage_overlay::model::OverlayLayout;

std::uint64_t ended_screen_until(const ClassicBattleTrack& track, const BattleState& battle) {
  return track.ended_at_ms +
         stage_overlay::classic::after_end_ms(battle, stage_overlay::classic::Timing::of(battle));
}

void start(ClassicBattleTrack& track, const BattleState& battle, std::uint64_t now_ms) {
  track.battle_id = battle.battle_id;
  track.shown_at_ms = now_ms;
  track.phase = TrackPhase::Running;
}

// Moves the track on for `battle`; false: no classic battle screen follows it.
bool follow(ClassicBattleTrack& track, const BattleState& battle, std::uint64_t now_ms) {
  if (track.phase == TrackPhase::Idle) {
    // A battle first seen when already over gets no ended screen.
    if (!battle.active) return false;
    start(track, battle, now_ms);
  } else if (battle.battle_id == track.battle_id) {
    if (battle.active) {
      track.phase = TrackPhase::Running;
    } else if (track.phase == TrackPhase::Running) {
      // Reached only from Running, so the end time is taken once and later calls with the same
      // finished battle do not push it on.
      track.phase = TrackPhase::Ended;
      track.ended_at_ms = now_ms;
    }
  } else if (battle.active) {
    start(track, battle, now_ms);
  } else {
    return false;
  }
  // Once the ended screen has run out, overlay_request sets the track to Idle, and the same
  // finished battle cannot bring it back.
  return !(track.phase == TrackPhase::Ended && now_ms >= ended_screen_until(track, battle));
}

std::optional<overlay::OverlayRequest> classic_request(const OverlayInputs& in, std::uint64_t shown_at_ms,
                                              std::optional<std::uint64_t> ended_at_ms) {
  if (!in.layout) return std::nullopt;
  overlay::OverlayRequest request;
  request.classic = true;
  request.shown_at_ms = shown_at_ms;
  request.ended_at_ms = ended_at_ms;
  request.battle = in.battle;
  request.layout = *in.layout;
  // Changes to the elements alone therefore leave the request the same, and the painter is not
  // disturbed.
  request.layout.elements.clear();  // only the canvas counts
  return request;
}

// The threshold itself counts as big; a gift without its own uses 500.
bool is_big(const stage_overlay::model::Gift& gift) { return gift.diamonds >= gift.big_from.value_or(500.0); }

// Centres the box on the canvas: size 1 gives 0.8 by 0.2 at x = 0.1, y = 0.4. Both sides reach
// their caps at size 1.25.
Element nickname_element(const FlatNickname& nickname) {
  Element element;
  element.id = "nickname";
  element.kind = Kind::Text;
  element.opts.set("glitch", json::Value(nickname.glitch));
  element.opts.set("text", json::Value(nickname.text));
  element.color = "#ffffff";
  element.w = std::min(nickname.size * 0.8f, 1.0f);
  element.h = std::min(nickname.size * 0.2f, 0.25f);
  element.x = 0.5f - element.w / 2;
  element.y = 0.5f - element.h / 2;
  element.z = -1000;  // beneath every other element
  element.visible = true;
  return element;
}

// Works on copies of the layout and the battle, dropping what must not show. The nickname is added
// after the filters, so it remains when no battle is running.
std::optional<overlay::OverlayRequest> layout_request(const OverlayInputs& in) {
  if (!in.layout) return std::nullopt;
  OverlayLayout layout = *in.layout;
  std::optional<BattleState> battle = in.battle_screens ? in.battle : std::nullopt;
  if (in.battle_screens && in.battle_style == BattleStyle::ThreeD && in.world) {
    // The 3-D battle scene shows these.
    std::erase_if(layout.elements, [](const Element& e) {
      const Kind::Id kind = e.kind.id();
      return kind == Kind::Score || kind == Kind::Timer || kind == Kind::Mvps || kind == Kind::BigGift;
    });
    // Asks the untouched layout, since the big gift element has just been erased from the copy.
    if (battle && battle->last_gift && is_big(*battle->last_gift) && stage_overlay::big_gift_shown(*in.layout))
      battle->last_gift.reset();
  }
  // Outside an active battle only the now-playing elements stay, and those only while something
  // plays.
  if (!battle || !battle->active) {
    battle.reset();
    const bool playing = in.now_playing.has_value();
    std::erase_if(layout.elements, [playing](const Element& e) { return !playing || e.kind.id() != Kind::NowPlaying; });
  }
  // The nickname comes from the inputs alone; a layout element with its id would show it twice.
  std::erase_if(layout.elements, [](const Element& e) { return e.id == "nickname"; });
  if (in.nickname && !battle_hides_nickname(in.battle_screens, in.nickname_in_battle, in.battle))
    layout.elements.push_back(nickname_element(*in.nickname));
  if (layout.elements.empty()) return std::nullopt;
  overlay::OverlayRequest request;
  request.battle = std::move(battle);
  request.layout = std::move(layout);
  request.now_playing = in.now_playing;
  return request;
}

}  // namespace

bool battle_hides_nickname(bool battle_screens, bool nickname_in_battle,
                           const std::optional<BattleState>& battle) {
  return battle_screens && !nickname_in_battle && battle && battle->active;
}

// Tries the followed battle first, then the gift screen, then the layout. An active battle is
// always followed, so the gift screen appears only when the battle is inactive. Leaving the
// classic battle resets the track.
std::optional<overlay::OverlayRequest> overlay_request(const OverlayInputs& in, ClassicBattleTrack& track,
                                              std::uint64_t now_ms) {
  if (in.battle_style == BattleStyle::Classic && in.battle_screens && in.battle) {
    const BattleState& battle = *in.battle;
    if (follow(track, battle, now_ms)) {
      track.gift_screen = false;
      const bool ended = track.phase == TrackPhase::Ended;
      return classic_request(in, track.shown_at_ms, ended ? std::optional(track.ended_at_ms) : std::nullopt);
    }
    if (auto until = stage_overlay::classic::gift_screen_until(battle.last_gift, now_ms)) {
      track.battle_id.clear();
      track.phase = TrackPhase::Idle;
      track.gift_screen = true;
      track.gift_screen_until_ms = *until;
      // A fixed start of 0 keeps the request equal from call to call while the gift screen lasts.
      return classic_request(in, 0, std::nullopt);
    }
  }
  track.battle_id.clear();
  track.phase = TrackPhase::Idle;
  track.gift_screen = false;
  return layout_request(in);
}

// Uses the same limit as follow, so when this turns true the next overlay_request leaves the ended
// screen.
bool battle_timer_due(const ClassicBattleTrack& track, const std::optional<BattleState>& battle,
                      std::uint64_t now_ms) {
  if (track.phase == TrackPhase::Ended && battle && now_ms >= ended_screen_until(track, *battle)) return true;
  return track.gift_screen && now_ms >= track.gift_screen_until_ms;
}

}  // namespace renderer
