#pragma once
// The studio's camera host: one object of the app's state on this user's
// camera socket. The virtual camera's sink, the start-up activation and the
// camera commands each keep a share of it, so whichever goes last frees it.
#include <memory>

#include "camhost/host.hpp"

namespace shell {
class App;
}

namespace camera_device {

// Made on first use.
std::shared_ptr<camhost::Host> host_of(shell::App& app);

}  // namespace camera_device
