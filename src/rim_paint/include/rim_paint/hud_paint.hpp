#pragma once
// The panel's picture, painted in software from its layout, the values it
// shows and the control to highlight. Pure; any thread.
#include <cstdint>
#include <vector>

#include "rim_paint/hud_layout.hpp"

namespace rim_paint {

struct HudValues {
  double brightness = 100;  // percent, 10 … 100
  double kelvin = 6500;     // 2700 … 9000
  double thickness = 40;    // percent, 0 … 100
  bool on = false;          // the display's light
};

// layout.width × layout.height words, row by row from the top, each
// alpha << 24 | red << 16 | green << 8 | blue with premultiplied channels.
// `highlight` is a control code (kNone for none).
std::vector<std::uint32_t> render_hud(const HudLayout& layout, const HudValues& values, std::uint8_t highlight);

}  // namespace rim_paint
