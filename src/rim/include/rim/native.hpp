#pragma once
// The rim light's windows: the reconciliation that turns each plan into strip
// windows, creating what is missing, updating what changed and closing what
// is no longer wanted, and making no window call when nothing changed. All of
// it runs on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "rim/plan.hpp"
#include "rim/strip_backend.hpp"
#include "rim_paint/hud_layout.hpp"
#include "rim_paint/strip.hpp"

namespace shell {
class App;
}

namespace rim::mac {

// One live strip window.
struct StripWin {
  Frame frame;           // as last sent
  WindowId window = 0;
  rim_paint::Strip strip;  // as last applied
};

// Display key first (bytes), then the edge's value.
using StripKey = std::pair<std::string, rim_paint::Edge>;

// One live panel.
struct HudWin {
  Frame frame;  // as last sent
  WindowId window = 0;
  rim_paint::HudLayout layout;  // for shown.scale
  // Its rectangle, scale and on flag as last applied, and the values it
  // shows: from the plan, and during a drag from the drag itself.
  rim::HudPlan shown;
  std::uint8_t hover = rim_paint::kNone;  // the control under the mouse
  std::uint8_t drag = rim_paint::kNone;   // the slider being dragged
};

// The whole native state: one per process, on the main thread.
struct Native {
  shell::App* app = nullptr;  // of the last sync; the panels reach the service through it
  std::map<StripKey, StripWin> strips;
  std::optional<bool> capture;  // the capture flag last applied
  std::map<std::string, HudWin> huds;  // by display key
  std::unique_ptr<StripBackend> backend;
  PanelInput panel_input;  // given to every new panel
};

// Runs `fn` with exclusive access to the main thread's native state (created
// with the GTK backend and the panels' mouse handling on first use). Entering it again while it is open is a
// programming error and panics.
void with_native(const std::function<void(Native&)>& fn);

// Applies a fresh plan on the main thread.
void apply(shell::App& app, const rim::Plan& plan);

// The reconciliation itself.
void sync(Native& native, shell::App* app, const rim::Plan& plan);

// Closes every strip window, then every panel, each in key order, and
// empties both maps.
void close();
void close(Native& native);

// The frame of a pixel rectangle on a display of scale `scale`.
Frame points(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, double scale);

}  // namespace rim::mac
