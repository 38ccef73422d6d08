#pragma once
// Turning the camera device (the lensport daemon) on at start-up: the
// "mac-camera" thread activates it once and tells the pages the outcome.
#include <memory>
#include <stop_token>
#include <string>

#include "camhost/host.hpp"

namespace shell {
class App;
}

namespace camera_device {

// Starts the activation thread on the app's camera host (`host_of`) and
// returns at once; the last step of the application's set-up. When the
// application ends, the thread's waits end at once and the thread is joined.
void start(shell::App& app);
// The same with the given camera host, which the thread's owner keeps a share of.
void start(shell::App& app, std::shared_ptr<camhost::Host> host);

// The thread's work: reads the state (a test profile that skips the camera)
// or activates the camera, and gives the "mac-camera" payload. A stop request
// ends its waits.
std::string activation_payload(camhost::Host& host, bool skip_camera_extension, std::stop_token stop = {});

}  // namespace camera_device
