#pragma once
// Placing the stage window: borderless full screen on the chosen display, or
// a 1280 x 720 window at its top-left corner. Full screen is always a window
// covering the display, never a display-mode change.
#include <optional>
#include <string>

#include "renderer/settings_records.hpp"
#include "renderer/window/displays.hpp"

namespace renderer::window {

inline constexpr const char* kStageTitle = "Zarnell Stage";
inline constexpr Size kWindowedSize{1280, 720};

// The display and full-screen flag of the last placement.
struct PlacedWindow {
  std::optional<std::string> display;
  bool fullscreen = false;
  friend bool operator==(const PlacedWindow&, const PlacedWindow&) = default;
};

PlacedWindow placement_of(const Monitor& monitor);

// Whether settings with `monitor` move the window placed as `placed`.
bool placement_changed(const PlacedWindow& placed, const Monitor& monitor);

// The attributes of the new stage window for `monitor` on `chosen`.
WindowAttributes new_window_attributes(const Monitor& monitor, const std::optional<ChosenDisplay>& chosen);

// The steps after the new window exists: its position once more when
// windowed, the result line, the cursor.
void finish_new_window(ActiveEventLoop& loop, Window& window, const Monitor& monitor,
                       const std::optional<ChosenDisplay>& chosen, const LogSink& log);

// Moves the open window as `monitor` asks and raises it; returns the new
// placement. Hiding the full-screen hint when windowed is the caller's.
PlacedWindow place_again(ActiveEventLoop& loop, Window& window, const Monitor& monitor, const LogSink& log);

// The Escape key: out of full screen, cursor shown.
void leave_fullscreen(Window& window);

}  // namespace renderer::window
