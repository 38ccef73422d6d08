#pragma once
// What window tests ask of the X display that DISPLAY names.
#include <cstdint>

namespace test_support {

// Sends `window` what a window manager sends when the user clicks its close
// button; false without an X display.
bool ask_to_close(std::uint32_t window);

// Whether a window manager has announced itself on the root window.
bool window_manager_running();

}  // namespace test_support
