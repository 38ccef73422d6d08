#pragma once
// The window calls the strip reconciliation makes: one borderless,
// click-through window per lit edge, filled with one colour. Tests put a
// recording fake in place of the toolkit.
#include <cstdint>
#include <memory>
#include <optional>

namespace rim_mac {

// A window frame in desktop points (pixels divided by the display's scale).
struct Frame {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Frame&, const Frame&) = default;
};

using WindowId = std::uint64_t;

class StripBackend {
 public:
  virtual ~StripBackend() = default;
  // A borderless, click-through strip window at `frame`, not yet shown;
  // nothing when it cannot be made.
  virtual std::optional<WindowId> create(const Frame& frame) = 0;
  virtual void set_frame(WindowId window, const Frame& frame) = 0;
  virtual void set_colour(WindowId window, std::uint8_t red, std::uint8_t green, std::uint8_t blue) = 0;
  // Whether screen captures may see the window.
  virtual void set_capture(WindowId window, bool visible) = 0;
  // Shows the window above ordinary ones without taking focus.
  virtual void raise(WindowId window) = 0;
  // Hides and closes the window.
  virtual void close(WindowId window) = 0;
};

// Strip windows as GTK popups (override-redirect): exactly placed, above
// ordinary windows, on every workspace, never in the task list or in focus.
std::unique_ptr<StripBackend> gtk_backend();

}  // namespace rim_mac
