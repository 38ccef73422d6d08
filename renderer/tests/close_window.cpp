// Kept apart from the tests: Xlib's macros clash with the test framework's names.
#include "close_window.hpp"

#include <X11/Xlib.h>

namespace scenewright {

bool ask_to_close(std::uint32_t window) {
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XSync(x, False);
  XCloseDisplay(x);
  return true;
}

}  // namespace scenewright
