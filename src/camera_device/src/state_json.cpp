#include "camera_device/state_json.hpp"

#include "vcam_core/camera_host.hpp"

namespace camera_device {

json::Value state_json(camhost::CamState state, camhost::Host& host) {
  json::Object object;
  object.set("camera", state == camhost::CamState::active ? "on" : "off");
  object.set("state", camhost::label(state));
  object.set("error", state == camhost::CamState::error ? json::Value(vcam_core::camera_last_error(host)) : json::Value());
  return object;
}

}  // namespace camera_device
