#pragma once
// What can be captured on the X display: the top-level windows and the
// active monitors, each read on an X connection of its own. No display gives
// empty lists.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace x11capture {

struct WindowFacts {
  std::uint32_t id = 0;
  std::string title;                 // _NET_WM_NAME, else WM_NAME; UTF-8
  std::string app;                   // the class of WM_CLASS, else the name of the process of _NET_WM_PID
  std::optional<std::uint32_t> pid;  // _NET_WM_PID
  bool viewable = false;             // mapped, with every ancestor mapped
  bool ordinary = true;              // not a dock or desktop window
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The window manager's client list in its order or, when no window manager
// keeps one, the root window's mapped children from bottom to top. A window
// that vanishes while it is read is left out.
std::vector<WindowFacts> windows();

struct Monitor {
  std::uint32_t output = 0;  // the monitor's first output
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The active monitors in the server's order; monitors without an output are
// left out.
std::vector<Monitor> monitors();

}  // namespace x11capture
