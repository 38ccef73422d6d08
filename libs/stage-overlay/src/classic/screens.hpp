#pragma once
// What each classic screen draws on top of the background and backdrop.
#include "paint.hpp"

namespace stage_overlay::classic {

void screen_content(const Frame& f, ClassicScreen screen, float elapsed_ms);
// The full-canvas gift screen, e milliseconds after the gift's start.
void gift_screen(const Frame& f, const model::Gift& gift, std::uint64_t e);

}  // namespace stage_overlay::classic
