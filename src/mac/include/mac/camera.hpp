#pragma once
// Turning the camera device (the lensport daemon) on at start-up: the
// "mac-camera" thread activates it once and tells the pages the outcome.
#include <string>

#include "camhost/host.hpp"

namespace shell {
class App;
}

namespace mac {

// Starts the activation thread and returns at once; the last step of the
// application's set-up. The thread is joined when the application ends.
void start(shell::App& app);

// The thread's work: reads the state (a test profile that skips the camera)
// or activates the camera, and gives the "mac-camera" payload.
std::string activation_payload(camhost::Host& host, bool skip_camera_extension);

// Sends the camera host's lines to the diagnostic log; call before the first
// use of the camera (before the player opens its sink).
void route_camera_log();

}  // namespace mac
