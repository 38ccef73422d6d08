#pragma once
// The camera output's frame sender: the tee starts it on first use when
// ZQLINK_ENABLE asks for it; exit stops it through the handle kept here.
#include "shell/app.hpp"

namespace app {

// Installs the sender's start for the camera output's tee; call before the
// player launches.
void install_frame_sender(shell::App& app);

// Stops the sender if the tee started one; true when there was one to stop.
bool stop_frame_sender(shell::App& app);

}  // namespace app
