#include "camera_device/host.hpp"

#include "shell/app.hpp"

namespace camera_device {

std::shared_ptr<camhost::Host> host_of(shell::App& app) { return app.state_or_make<camhost::Host>(); }

}  // namespace camera_device
