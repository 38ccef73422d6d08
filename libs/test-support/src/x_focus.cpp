/*
 * Returns the X keyboard focus to whichever window is under the pointer, and throws if no display
 * can be opened.
 */
#include "test_support/x_focus.hpp"

#include <X11/Xlib.h>

#include <stdexcept>

namespace test_support {

void reset_keyboard_focus() {
  Display* x = XOpenDisplay(nullptr);
  if (!x) throw std::runtime_error("no X display");
  XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  XCloseDisplay(x);
}

}  // namespace test_support
