#pragma once
// The rules for putting a window back where it was and for recording where
// it is, as pure functions over monitors and window readings.
#include <optional>
#include <span>

#include "shell/app.hpp"
#include "windows/layout.hpp"

namespace windows {

// Whether a saved rectangle may be applied: not empty, and some monitor
// overlaps it by at least min(width, 80) pixels across and min(height, 80)
// down, so the window cannot come back out of reach.
bool usable(const Geometry& saved, std::span<const shell::Monitor> monitors);

// What could be read of a window; a value that could not be read is none.
struct WindowReading {
  bool minimized = false;
  std::optional<shell::Point> position;  // outer, physical pixels
  std::optional<shell::Size> size;       // content, physical pixels
  bool maximized = false;
};

// The geometry to record for a window given its earlier entry; none when
// nothing is to be recorded (minimised, unreadable or empty). A maximised
// window keeps the earlier rectangle, so it comes back to that size.
std::optional<Geometry> tracked(const WindowReading& now, const std::optional<Geometry>& earlier);

// Reads a window for `tracked`.
WindowReading read_window(const shell::Window& window);

}  // namespace windows
