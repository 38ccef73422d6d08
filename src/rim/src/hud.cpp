/*
 * Keeps the control panels in step with the plan and turns mouse gestures on them into setting
 * edits. sync_panels matches the open panels, held by screen key, against the plan. Input runs the
 * other way: on_panel_input asks mouse, which changes the values the panel shows, repaints it and
 * gives back an Act. That Act goes to the Rim after with_native has returned, because access to
 * the windows must not nest and an edit leads to another sync.
 */
#include "rim/hud.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>

#include "rim_paint/hud_paint.hpp"
#include "shell/app.hpp"

namespace rim::mac {
namespace {

using rim_paint::kNone;

Frame frame_of(const rim::HudPlan& hud) {
  return points(hud.rect.x, hud.rect.y, hud.rect.width, hud.rect.height, hud.scale);
}

// The shown value a slider of `kind` edits.
double& value_of(rim::HudPlan& shown, std::uint8_t kind) {
  switch (kind) {
    case rim_paint::kBrightness: return shown.brightness;
    case rim_paint::kKelvin: return shown.kelvin;
    // Kinds without a case land on thickness, so drag first makes sure the layout has a row for
    // the kind.
    default: return shown.thickness;
  }
}

// What a gesture can change in the picture or its opacity. mouse compares it before and after, so
// a new field that alters the picture belongs here too.
auto look_of(const HudWin& win) {
  return std::tuple(win.hover, win.drag, win.shown.on, win.shown.brightness, win.shown.kelvin, win.shown.thickness);
}

}  // namespace

void paint_hud(StripBackend& backend, const HudWin& win) {
  const std::uint8_t highlight = win.hover != kNone ? win.hover : win.drag;
  const rim::HudPlan& shown = win.shown;
  const auto words = rim_paint::render_hud(
      win.layout, {.brightness = shown.brightness, .kelvin = shown.kelvin, .thickness = shown.thickness, .on = shown.on},
      highlight);
  if (!backend.set_picture(win.window, win.layout.width, win.layout.height, words)) return;
  backend.set_opacity(win.window, win.hover != kNone || win.drag != kNone ? 1.0 : kDimmed);
}

std::optional<HudWin> new_hud(StripBackend& backend, const Frame& frame, const rim::HudPlan& hud,
                              const PanelInput& input) {
  // On failure sync_panels stores no entry, so the next sync tries again.
  const auto window = backend.create_panel(frame, input);
  if (!window) return std::nullopt;
  HudWin win{.frame = frame, .window = *window, .layout = rim_paint::HudLayout::make(hud.scale), .shown = hud};
  paint_hud(backend, win);
  backend.raise(win.window);
  return win;
}

void sync_panels(Native& native, const rim::Plan& plan, bool created) {
  StripBackend& backend = *native.backend;
  std::set<std::string> seen;
  for (const rim::ScreenPlan& screen : plan.screens) {
    // The key stays out of `seen`, so an open panel of this screen is closed below.
    if (!screen.hud) continue;
    const rim::HudPlan& hud = *screen.hud;
    seen.insert(screen.key);
    const Frame frame = frame_of(hud);
    const auto found = native.huds.find(screen.key);
    if (found == native.huds.end()) {
      if (auto win = new_hud(backend, frame, hud, native.panel_input)) native.huds.emplace(screen.key, std::move(*win));
      continue;
    }
    HudWin& win = found->second;
    // A drag in progress keeps its own values until the mouse is released.
    if (win.drag != kNone || (win.shown == hud && win.frame == frame)) continue;
    win.shown = hud;
    win.layout = rim_paint::HudLayout::make(hud.scale);
    if (win.frame != frame) {
      backend.set_frame(win.window, frame);
      win.frame = frame;
    }
    paint_hud(backend, win);
  }
  std::erase_if(native.huds, [&](const auto& entry) {
    if (seen.contains(entry.first)) return false;
    backend.close(entry.second.window);
    return true;
  });
  // New strips were raised when they were made and may cover the panels, so the panels go back on
  // top.
  if (created)
    for (const auto& [key, win] : native.huds) backend.raise(win.window);
}

Act drag(HudWin& win, const std::string& key, std::uint8_t kind, bool final, double px) {
  const auto row = std::ranges::find(win.layout.rows, kind, &rim_paint::HudRow::kind);
  if (row == win.layout.rows.end()) return {};
  // Past either end of the track the value holds at that end.
  const double f = std::clamp((px - row->track.x) / row->track.w, 0.0, 1.0);
  double value = 0;
  switch (kind) {
    case rim_paint::kBrightness: value = std::round(10 + 90 * f); break;
    // Runs from 9000 at the left to 2700 at the right in steps of 10: a quarter of the way along,
    // 7425 becomes 7430.
    case rim_paint::kKelvin: value = std::round((9000 - 6300 * f) / 10) * 10; break;
    default: value = std::round(100 * f);
  }
  double& shown = value_of(win.shown, kind);
  // An unchanged value is dropped while dragging, but the release always goes through because it
  // is what gets saved.
  if (!final && value == shown) return {};
  shown = value;
  return {.kind = Act::Kind::Edit, .key = key, .edit = {.kind = kind, .value = value}, .final = final};
}

Act mouse(Native& native, WindowId window, Gesture gesture, double x, double y) {
  const auto found =
      std::ranges::find_if(native.huds, [&](const auto& entry) { return entry.second.window == window; });
  if (found == native.huds.end()) return {};
  const std::string& key = found->first;
  HudWin& win = found->second;
  // The mouse comes in points and the layout is in pixels: 15 points at scale 2 is pixel 30.
  const double px = x * win.shown.scale, py = y * win.shown.scale;
  const auto before = look_of(win);
  Act act;
  switch (gesture) {
    case Gesture::Down: {
      const std::uint8_t control = win.layout.hit(px, py);
      if (control == rim_paint::kToggle) {
        win.shown.on = !win.shown.on;
        act = {.kind = Act::Kind::Edit, .key = key, .edit = {.kind = rim_paint::kToggle, .on = win.shown.on},
               .final = true};
      } else if (control == rim_paint::kClose) {
        act.kind = Act::Kind::Close;
      } else if (control != kNone) {
        // The press itself moves the slider to the pointer, before any movement.
        win.drag = win.hover = control;
        act = drag(win, key, control, false, px);
      }
      break;
    }
    case Gesture::Moved:
      if (win.drag == kNone)
        win.hover = win.layout.hit(px, py);
      else
        act = drag(win, key, win.drag, false, px);
      break;
    case Gesture::Up: {
      // Cleared first so that sync_panels updates this panel again. A release after pressing the
      // toggle finds no drag and does nothing.
      const std::uint8_t dragged = std::exchange(win.drag, kNone);
      if (dragged == kNone) break;
      // Hover stood still during the drag, and the pointer may have left the slider since.
      win.hover = win.layout.hit(px, py);
      act = drag(win, key, dragged, true, px);
      break;
    }
    case Gesture::Exited:
      if (win.drag == kNone) win.hover = kNone;
      break;
  }
  if (look_of(win) != before) paint_hud(*native.backend, win);
  return act;
}

void hand_over(rim::Rim& rim, const Act& act) {
  switch (act.kind) {
    case Act::Kind::Edit: rim::hud_edit(rim, act.key, act.edit, act.final); break;
    case Act::Kind::Close: rim::hud_close(rim); break;
    case Act::Kind::Nothing: break;
  }
}

void on_panel_input(WindowId window, Gesture gesture, double x, double y) {
  Act act;
  shell::App* app = nullptr;
  with_native([&](Native& native) {
    app = native.app;
    act = mouse(native, window, gesture, x, y);
  });
  // Without an app, as when sync was given null, the gesture still changes the panel but reaches
  // no settings.
  if (!app || act.kind == Act::Kind::Nothing) return;
  if (const auto rim = app->try_state<rim::Rim>()) hand_over(*rim, act);
}

}  // namespace rim::mac
