#pragma once
#include "phonecam_rtc/lanes.hpp"

namespace shell {
class App;
}

namespace phonecam_rtc::imp {

// Emits through the application to every page; `app` outlives every peer
// (the lanes are closed at exit).
Emitter emitter(shell::App& app);

}  // namespace phonecam_rtc::imp
