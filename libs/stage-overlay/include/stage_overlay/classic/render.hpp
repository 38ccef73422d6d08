#pragma once
// One frame of the classic battle screen: the battle screen, the gift screen
// or both, with the background, the drifting photo backdrop, the entrance and
// exit animations, the battle timer and the final ten-second countdown.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/classic/blur_cache.hpp"
#include "stage_overlay/classic/timing.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay::classic {

// Paints the frame into `pixels` (width · height · 4 bytes of premultiplied
// RGBA, cleared first; transparent where nothing is drawn). A buffer of
// another length fails and is left untouched; a canvas that cannot be drawn
// fails with the buffer cleared. The blurred backdrops are kept in `blurs`,
// which the caller keeps from frame to frame.
std::expected<void, std::string> render(const model::BattleState& battle, const ClassicClock& clock,
                                        const PictureLookup& pictures, BlurCache& blurs, std::uint32_t width,
                                        std::uint32_t height, std::span<std::uint8_t> pixels);

// Where the battle timer sits: its size and its centre.
struct TimerPlace {
  float size = 0;
  float x = 0;
  float y = 0;
};
TimerPlace timer_place(std::uint32_t width, std::uint32_t height);

// The countdown number shown with x milliseconds left, and its size and alpha.
struct CountdownLook {
  std::uint32_t number = 0;
  float size = 0;
  float alpha = 0;
};
CountdownLook countdown_look(double left_ms, float unit);

// The gift screen's opacity e milliseconds into a window of `hold_ms`.
float gift_opacity(std::uint64_t e, std::uint64_t hold_ms);

}  // namespace stage_overlay::classic
