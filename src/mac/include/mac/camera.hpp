#pragma once
// The camera-device activation at start. The activation of the camera device
// (the lensport daemon) is built with the virtual-camera output work; until it
// lands no "mac-camera" thread is started.
namespace shell {
class App;
}

namespace mac {

void start(shell::App& app);

}  // namespace mac
