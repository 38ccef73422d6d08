#pragma once
// The keypads of this computer through hidapi over the kernel's hidraw nodes.
// A device's path is its hidraw node. Without a udev rule giving the logged-in
// user its keypads (see the README), only root can open them.
#include <memory>

#include "streamdeck/hid.hpp"

namespace streamdeck::hid {

std::unique_ptr<HidBackend> make_hidapi_backend();

}  // namespace streamdeck::hid
