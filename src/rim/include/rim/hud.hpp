#pragma once
// The rim light's panels: the reconciliation step that makes, updates and
// closes them after the strips, their painting, and what their mouse
// gestures ask of the rim light. All of it runs on the main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "rim/native.hpp"
#include "rim/rim.hpp"

namespace rim::mac {

// What a mouse gesture asks of the rim light.
struct Act {
  enum class Kind : std::uint8_t { Nothing, Edit, Close };
  Kind kind = Kind::Nothing;
  std::string key;  // the display's, for an edit
  rim::HudEdit edit;
  bool final = false;  // the edit is saved
  friend bool operator==(const Act&, const Act&) = default;
};

// Panel opacity while the mouse is away from its controls.
inline constexpr double kDimmed = 150.0 / 255.0;

// The panel steps of a sync: one panel per display with a panel plan, left
// alone while a slider on it is dragged; `created` tells that a strip window
// was made, so every panel comes to the front again.
void sync_panels(Native& native, const rim::Plan& plan, bool created);

// A new panel at `frame` for `hud`, painted and shown; nothing when the
// window cannot be made.
std::optional<HudWin> new_hud(StripBackend& backend, const Frame& frame, const rim::HudPlan& hud,
                              const PanelInput& input);

// Repaints the panel from its layout, values, hover and drag.
void paint_hud(StripBackend& backend, const HudWin& win);

// Handles one gesture at (x, y), in points, on the panel `window`: updates
// its hover, drag and shown values, repaints it when they changed, and gives
// what the rim light must do.
Act mouse(Native& native, WindowId window, Gesture gesture, double x, double y);

// The drag step of slider `kind` of the panel of display `key` at bitmap
// pixel x `px`: the value there, shown at once; an edit only when it moved a
// whole step or `final` is set.
Act drag(HudWin& win, const std::string& key, std::uint8_t kind, bool final, double px);

// Passes an act on to the rim light.
void hand_over(rim::Rim& rim, const Act& act);

// The panels' mouse input in the running studio: `mouse` on the main
// thread's native state, then, with that access ended, the hand-over to the
// rim light of the application of the last sync.
void on_panel_input(WindowId window, Gesture gesture, double x, double y);

}  // namespace rim::mac
