/*
 * Sends a window the WM_DELETE_WINDOW client message over a display connection opened for that
 * alone; true means the request was sent, not that the window has closed.
 */
#include "close_window.hpp"

#include <X11/Xlib.h>

namespace app_test {

bool ask_to_close(unsigned long window) {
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
  // Closing the connection also flushes the queued event to the server.
  XCloseDisplay(x);
  return true;
}

}  // namespace app_test
