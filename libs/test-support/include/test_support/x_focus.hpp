#pragma once
// The X display's keyboard focus, for tests that press keys on a display other
// tests share. Xlib stays out of the header: its macros clash with test names.
namespace test_support {

// Gives the keyboard focus back to the window under the pointer, as a fresh
// display has it. A window that held the focus and went away can leave it on
// nothing, and then no key pressed on the display reaches any grab.
void reset_keyboard_focus();

}  // namespace test_support
