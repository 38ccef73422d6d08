/*
 * Holds the strip windows and panels of one thread and makes them match a plan. with_native opens
 * the thread's slot, setting up the backend on first use, and sync compares the plan with the
 * windows by screen key and edge. It changes what differs, creates what is missing, closes what is
 * gone and then leaves the panels to sync_panels.
 */
#include "rim/native.hpp"

#include <set>

#include "base/panic.hpp"
#include "rim/hud.hpp"

namespace rim::mac {
namespace {

struct Slot {
  std::optional<Native> native;
  bool open = false;
};
// Windows made on one thread cannot be found from another, so plans, panel input and closing all
// have to come in on the same thread.
thread_local Slot slot;

// Frees the slot when the access ends, also by a panic.
struct Access {
  Access() {
    // A nested entry could change the maps while sync is walking them.
    if (slot.open) base::panic("rim light windows entered while already in use");
    slot.open = true;
  }
  ~Access() { slot.open = false; }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;
};

void paint(StripBackend& backend, WindowId window, const rim_paint::Strip& strip) {
  backend.set_colour(window, strip.red, strip.green, strip.blue);
}

std::optional<WindowId> new_strip(StripBackend& backend, const Frame& frame, const rim_paint::Strip& strip,
                                  bool capture) {
  const auto window = backend.create(frame);
  if (!window) return std::nullopt;
  backend.set_capture(*window, capture);
  paint(backend, *window, strip);
  backend.raise(*window);
  return window;
}

}  // namespace

// Turns pixels into points: 3840 pixels at scale 2 become 1920. The scale must not be zero, which
// plan.cpp sees to.
Frame points(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, double scale) {
  return {x / scale, y / scale, w / scale, h / scale};
}

void with_native(const std::function<void(Native&)>& fn) {
  const Access access;
  if (!slot.native) {
    Native& native = slot.native.emplace();
    native.backend = gtk_backend();
    native.panel_input = on_panel_input;
  }
  fn(*slot.native);
}

void apply(shell::App& app, const rim::Plan& plan) {
  with_native([&](Native& native) { sync(native, &app, plan); });
}

void sync(Native& native, shell::App* app, const rim::Plan& plan) {
  native.app = app;
  // Compared before the new value is stored, as existing windows are switched only on a change.
  const bool capture_changed = native.capture != plan.capture;
  native.capture = plan.capture;
  StripBackend& backend = *native.backend;
  std::set<StripKey> seen;
  bool created = false;
  for (const rim::ScreenPlan& screen : plan.screens) {
    for (const rim_paint::Strip& strip : screen.strips) {
      StripKey key{screen.key, strip.edge};
      const Frame frame = points(strip.x, strip.y, strip.width, strip.height, screen.scale);
      if (const auto found = native.strips.find(key); found != native.strips.end()) {
        StripWin& win = found->second;
        const rim_paint::Strip& was = win.strip;
        if (strip.red != was.red || strip.green != was.green || strip.blue != was.blue)
          paint(backend, win.window, strip);
        if (frame != win.frame) backend.set_frame(win.window, frame);
        if (capture_changed) backend.set_capture(win.window, plan.capture);
        win.strip = strip;
        win.frame = frame;
      } else if (const auto window = new_strip(backend, frame, strip, plan.capture)) {
        native.strips.emplace(key, StripWin{frame, *window, strip});
        created = true;
      }
      // Also reached when the window could not be made; with no entry stored, the next sync tries
      // again. The key is moved here last because the lookup and the emplace above still need it.
      seen.insert(std::move(key));
    }
  }
  std::erase_if(native.strips, [&](const auto& entry) {
    if (seen.contains(entry.first)) return false;
    backend.close(entry.second.window);
    return true;
  });
  sync_panels(native, plan, created);
}

void close(Native& native) {
  // The maps are emptied before the windows close, so a second close finds nothing left to do.
  auto strips = std::exchange(native.strips, {});
  auto huds = std::exchange(native.huds, {});
  for (const auto& [key, win] : strips) native.backend->close(win.window);
  for (const auto& [key, win] : huds) native.backend->close(win.window);
}

void close() {
  with_native([](Native& native) { close(native); });
}

}  // namespace rim::mac
