#pragma once
// The window calls the rim light's reconciliation makes: one borderless,
// click-through window per lit edge, filled with one colour, and one small
// panel per display that shows a picture and reports the mouse. Tests put a
// recording fake in place of the toolkit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace rim::mac {

// A window frame in desktop points (pixels divided by the display's scale).
struct Frame {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Frame&, const Frame&) = default;
};

using WindowId = std::uint64_t;

// What the mouse does on a panel.
enum class Gesture : std::uint8_t { Down = 0, Moved = 1, Up = 2, Exited = 3 };

// A panel's mouse input: the gesture at (x, y) in points from the panel's top
// left, y downward.
using PanelInput = std::function<void(WindowId, Gesture, double x, double y)>;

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

  // A borderless panel at `frame` that takes no focus, passes its mouse
  // gestures to `input` and is left out of screen captures; not yet shown.
  // Nothing when it cannot be made.
  virtual std::optional<WindowId> create_panel(const Frame& frame, PanelInput input) = 0;
  // Shows `words` (width × height, row by row from the top, each
  // alpha << 24 | red << 16 | green << 8 | blue, premultiplied) on the panel.
  // False, with the previous picture kept, when the picture cannot be made.
  virtual bool set_picture(WindowId panel, std::uint32_t width, std::uint32_t height,
                           std::span<const std::uint32_t> words) = 0;
  // The whole panel's opacity, 0 … 1.
  virtual void set_opacity(WindowId panel, double opacity) = 0;
};

// Strip windows and panels as GTK popups (override-redirect): exactly placed,
// above ordinary windows, on every workspace, never in the task list or in focus.
std::unique_ptr<StripBackend> gtk_backend();

}  // namespace rim::mac
