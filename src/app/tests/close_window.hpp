#pragma once
// Closing a window as its title bar's close button does, kept apart from the
// tests because the X headers' macros clash with theirs.

namespace app_test {

// Sends the X window the window manager's delete request; false without a display.
bool ask_to_close(unsigned long window);

}  // namespace app_test
