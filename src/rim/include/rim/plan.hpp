#pragma once
// What must be on screen: for each display, its light strips and where its
// panel goes. Pure: rebuilt from the settings, the display list and the keep
// set on every sync.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "display_record/display.hpp"
#include "rim/settings.hpp"
#include "rim_paint/strip.hpp"

namespace rim {

// A rectangle in desktop pixels, y growing downwards.
struct PixelRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The panel of one display: its place and the values of the look it edits.
struct HudPlan {
  PixelRect rect;
  double scale = 1.0;
  double kelvin = 0;
  double brightness = 0;
  double thickness = 0;
  bool on = false;  // the display's own switch
  friend bool operator==(const HudPlan&, const HudPlan&) = default;
};

struct ScreenPlan {
  std::string key;                        // the display's id
  std::vector<rim_paint::Strip> strips;   // top, bottom, left, right
  std::optional<HudPlan> hud;
  PixelRect frame;                        // the display's own rectangle
  double scale = 1.0;                     // finite and positive
  friend bool operator==(const ScreenPlan&, const ScreenPlan&) = default;
};

struct Plan {
  std::vector<ScreenPlan> screens;  // displays with a strip or a panel, in list order
  double main_height = 0;           // the primary display's height in points
  bool capture = false;
  friend bool operator==(const Plan&, const Plan&) = default;
};

// `keep`: displays whose panel stays although their light is off.
Plan make_plan(const std::vector<display_record::Display>& displays, const Settings& settings,
               const std::set<std::string>& keep);

}  // namespace rim
