#pragma once
// The active monitors, read on a connection the caller holds.
#include <X11/Xlib.h>

#include <vector>

#include "x11capture/enumerate.hpp"

namespace x11capture {

std::vector<Monitor> monitors_on(::Display* x);

}  // namespace x11capture
