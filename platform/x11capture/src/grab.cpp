/*
 * Captures the pixels of one window or one monitor through shared memory. Grabber::window() and
 * Grabber::display() open a connection, check the extensions they need and find the target, then
 * hand the connection to a State holding either the window or the monitor's rectangle. grab()
 * picks the way to read by whether the rectangle is set, reads into the State's image, which is
 * kept between grabs, and converts the result to BGRA. A window stays redirected as long as its
 * State lives, which is what lets each grab name its off-screen picture.
 */
#include "x11capture/grab.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>

#include <optional>
#include <span>

#include "monitors.hpp"
#include "shm_image.hpp"
#include "x11capture/connection.hpp"

namespace x11capture {
namespace {

bool has_shm(::Display* x) { return XShmQueryExtension(x); }

// Naming a window's off-screen picture needs version 0.2.
bool has_composite(::Display* x) {
  int event = 0, error = 0, major = 0, minor = 2;
  // The version is asked only once the extension is known to exist. Versions 0.2 and 1.0 pass, 0.1
  // does not.
  return XCompositeQueryExtension(x, &event, &error) && XCompositeQueryVersion(x, &major, &minor) &&
         (major > 0 || minor >= 2);
}

// The active monitor whose first output is `output`.
std::optional<Monitor> monitor_of(::Display* x, std::uint32_t output) {
  // Compares with the same first-output id that monitors() reports, so an id from that list can be
  // passed to display().
  for (const Monitor& m : monitors_on(x))
    if (m.output == output) return m;
  return std::nullopt;
}

}  // namespace

struct Grabber::State {
  // Declared before `image`, which refers to it: members are destroyed in reverse order, so the
  // image can still use the connection to release its segment.
  std::unique_ptr<Connection> connection;
  ShmImage image;
  Window window = None;         // a window capture
  std::optional<Monitor> area;  // a display capture: the monitor's rectangle of the root window

  explicit State(std::unique_ptr<Connection> c) : connection(std::move(c)), image(*connection) {}
  // Runs before the members go, so the connection is still open. `window` is set only after a
  // redirect succeeded, so a display capture has nothing to undo.
  ~State() {
    if (window != None && !connection->broken())
      XCompositeUnredirectWindow(connection->x(), window, CompositeRedirectAutomatic);
  }

  bool read_window() {
    ::Display* x = connection->x();
    XWindowAttributes attributes{};
    // Asked again on each grab, as the window may have been resized, hidden or closed since the
    // last one.
    if (!XGetWindowAttributes(x, window, &attributes) || connection->failed()) return false;
    // Naming the picture of a window that is not viewable is an X error, so such a window is
    // refused first.
    if (attributes.map_state != IsViewable || attributes.width <= 0 || attributes.height <= 0) return false;
    // The picture includes the border; the window's own pixels start inside it.
    const Pixmap pixmap = XCompositeNameWindowPixmap(x, window);
    // With a border of 2, a 100 x 50 window has a 104 x 54 picture and the read starts at (2, 2).
    const bool read =
        image.read(pixmap, attributes.visual, attributes.depth, attributes.border_width, attributes.border_width,
                   static_cast<std::uint32_t>(attributes.width), static_cast<std::uint32_t>(attributes.height));
    XFreePixmap(x, pixmap);
    // sync() stands first so that it runs even after a failed read; otherwise a late error could
    // count against the next grab.
    return connection->sync() && read;
  }

  bool read_display() {
    ::Display* x = connection->x();
    const int screen = DefaultScreen(x);
    // The rectangle is the one found when the capture was opened.
    return image.read(RootWindow(x, screen), DefaultVisual(x, screen), DefaultDepth(x, screen), area->x, area->y,
                      area->width, area->height);
  }
};

Grabber::Grabber(std::unique_ptr<State> state) : state_(std::move(state)) {}
Grabber::~Grabber() = default;

std::expected<std::unique_ptr<Grabber>, OpenError> Grabber::window(std::uint32_t id) {
  auto connection = Connection::open();
  if (!connection || !has_shm(connection->x()) || !has_composite(connection->x()))
    return std::unexpected(OpenError::kCannotStart);
  ::Display* x = connection->x();
  XWindowAttributes attributes{};
  if (id == 0 || !XGetWindowAttributes(x, id, &attributes) || connection->failed())
    return std::unexpected(OpenError::kNotFound);
  // Automatic redirection keeps the window's pixels off-screen while the server still draws the
  // window on the screen.
  XCompositeRedirectWindow(x, id, CompositeRedirectAutomatic);
  // The redirect has no reply, so only a sync shows whether the server refused it.
  if (!connection->sync()) return std::unexpected(OpenError::kNotFound);
  auto state = std::make_unique<State>(std::move(connection));
  state->window = id;
  return std::unique_ptr<Grabber>(new Grabber(std::move(state)));
}

std::expected<std::unique_ptr<Grabber>, OpenError> Grabber::display(std::uint32_t output) {
  auto connection = Connection::open();
  // Composite is not needed here, since a display capture reads the root window itself.
  if (!connection || !has_shm(connection->x())) return std::unexpected(OpenError::kCannotStart);
  auto area = monitor_of(connection->x(), output);
  if (!area) return std::unexpected(OpenError::kNotFound);
  auto state = std::make_unique<State>(std::move(connection));
  state->area = area;
  return std::unique_ptr<Grabber>(new Grabber(std::move(state)));
}

bool Grabber::grab(std::vector<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height) {
  const bool read = state_->area ? state_->read_display() : state_->read_window();
  if (!read) return false;
  const XImage& image = state_->image.image();
  const auto w = static_cast<std::uint32_t>(image.width);
  const auto h = static_cast<std::uint32_t>(image.height);
  // Counts whole stored rows, padding included, since a row may be longer than its pixels.
  const std::span data(reinterpret_cast<const std::uint8_t*>(image.data),
                       static_cast<std::size_t>(image.bytes_per_line) * h);
  if (!to_bgra(data, static_cast<std::size_t>(image.bytes_per_line), w, h, state_->image.layout(), pixels))
    return false;
  // Set only after the conversion succeeded, so a failed grab leaves the caller's width and height
  // as they were.
  width = w;
  height = h;
  return true;
}

}  // namespace x11capture
