#pragma once
#include <cstdint>

namespace scenewright {

// Sends `window` what a window manager sends when the user clicks its close
// button; false without an X display.
bool ask_to_close(std::uint32_t window);

}  // namespace scenewright
