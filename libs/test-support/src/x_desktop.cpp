// Kept apart from the tests: Xlib's macros clash with the test framework's names.
#include "test_support/x_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace test_support {

// Sends the message a window manager sends when a window's close button is pressed, so the program
// can close itself. True means the request was sent, not that the window closed.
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
  // Waits until the server has processed the event before the connection is closed.
  XSync(x, False);
  XCloseDisplay(x);
  return true;
}

bool window_manager_running() {
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const int read = XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                                      False, XA_WINDOW, &type, &format, &count, &left, &data);
  // A missing property also reads as Success, but with a count of 0.
  const bool announced = read == Success && count == 1;
  if (data) XFree(data);
  XCloseDisplay(x);
  return announced;
}

}  // namespace test_support
