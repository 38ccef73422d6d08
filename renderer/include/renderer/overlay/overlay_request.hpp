#pragma once
// What the overlay painter is asked to paint, and the picture it returns.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"

namespace renderer::overlay {

struct OverlayRequest {
  bool classic = false;                   // the classic battle screen, else the layout screen
  std::uint64_t shown_at_ms = 0;          // classic: when its screen for this battle started
  std::optional<std::uint64_t> ended_at_ms;  // classic: when the battle was seen to end
  std::optional<stage_overlay::model::BattleState> battle;
  stage_overlay::model::OverlayLayout layout;  // its canvas sets the picture size
  std::optional<stage_overlay::model::NowPlaying> now_playing;

  friend bool operator==(const OverlayRequest& a, const OverlayRequest& b) {
    return a.classic == b.classic && (!a.classic || a.shown_at_ms == b.shown_at_ms) &&
           a.ended_at_ms == b.ended_at_ms && a.battle == b.battle && a.layout == b.layout &&
           a.now_playing == b.now_playing;
  }
};

// Canvas-sized premultiplied RGBA, rows top to bottom.
struct OverlayPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Frame to painter: a new job; no request means show nothing.
struct OverlayJob {
  std::uint64_t id = 0;
  std::optional<OverlayRequest> request;
};

// Painter to frame: what the job of `id` painted, or why it could not.
struct OverlayResult {
  std::uint64_t id = 0;
  std::variant<OverlayPicture, std::string> outcome;
};

}  // namespace renderer::overlay
