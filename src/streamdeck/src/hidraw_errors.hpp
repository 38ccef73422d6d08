#pragma once
// How the hidapi backend names what went wrong. hidapi reports failures only
// as text, so the reason comes from errno taken right after the call and from
// the hidraw node itself.
#include <string>

#include "streamdeck/hid.hpp"

namespace streamdeck::hid::hidraw {

// What a failed open means: `error` is errno right after the call, `node`
// what access(path, R_OK | W_OK) then found (0 or its errno).
Error open_error(int error, int node, std::string hidapi_text);

// Whether a failed call means the device is gone: `error` is errno right
// after the call (0 when hidapi failed without one, which it does only when
// poll reports a hang-up), `node_exists` whether the hidraw node is still there.
bool device_gone(int error, bool node_exists);

}  // namespace streamdeck::hid::hidraw
