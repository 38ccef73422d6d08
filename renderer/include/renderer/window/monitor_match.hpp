#pragma once
// The window library's displays in the system's order and naming: the
// studio lists RandR's active outputs, so the stage takes the same list and
// finds each output's window-library display by its rectangle (the window
// library's own order need not be RandR's).
#include <vector>

#include "displays/displays.hpp"
#include "renderer/window/window_system.hpp"

namespace renderer::window {

// A display of the window library with its bounds in physical pixels.
struct LibraryDisplay {
  MonitorHandle handle = 0;
  Position position;
  Size size;
};

// One monitor per output, in the outputs' order, with the handle of the
// library display of the same rectangle (none when there is no such display).
// Bounds are physical pixels on both sides, so the scale is 1.
std::vector<MonitorFacts> match_outputs(const std::vector<displays::Output>& outputs,
                                        const std::vector<LibraryDisplay>& library);

}  // namespace renderer::window
