#pragma once
// The one JSON shape every camera-extension answer has:
// {"camera": "on"|"off", "state": name, "error": text or null}.
#include "camhost/cam_state.hpp"
#include "camhost/host.hpp"
#include "json/value.hpp"

namespace camera_device {

// "error" carries the host's last error for the state `error`, else null.
json::Value state_json(camhost::CamState state, camhost::Host& host);

}  // namespace camera_device
