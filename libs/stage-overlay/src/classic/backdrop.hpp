#pragma once
// The classic screen's blurred, drifting photo backdrops.
#include <vector>

#include "paint.hpp"

namespace stage_overlay::classic {

struct BackdropEntry {
  draw::Image picture;
  float opacity = 0;
};

// The 40-second breathing and wandering of a backdrop at `now_ms`.
draw::Affine drift(const Frame& f);

// The entries blurred at an eighth of the canvas, drawn at a quarter with
// `place` and blended over the canvas at full size.
void blurred_backdrop(const Frame& f, const std::vector<BackdropEntry>& entries, const draw::Affine& place);

// The drifting backdrop of a screen (of the screen it leaves, for an
// interlude) at 0.6 × min(fade, 1); nothing when fade ≤ 0.
void screen_backdrop(const Frame& f, const ScreenAt& at, float fade);
// The backdrop that cross-fades from the screen before; `countdown` uses the
// team-scores picture.
void cross_fading_backdrop(const Frame& f, const ScreenAt& at, bool countdown);

}  // namespace stage_overlay::classic
