#include "player/setup/status.hpp"

#include <array>

namespace player::setup {

json::Value CameraStatus::to_value() const {
  static constexpr std::array<std::string_view, 8> kNames = {"off",  "opening",       "live",    "no_signal",
                                                             "busy", "not_connected", "blocked", "failed"};
  json::Object object;
  object.set("state", kNames[static_cast<std::size_t>(state)]);
  if (state == State::Failed) object.set("message", message);
  return json::Value(std::move(object));
}

std::string_view fault_text(CameraFault fault) {
  switch (fault) {
    case CameraFault::Busy: return "webcam in use by another app";
    case CameraFault::NotConnected: return "webcam not connected";
    case CameraFault::Blocked: return "camera access blocked by the privacy settings";
    case CameraFault::NoPicture: return "webcam sends no picture";
  }
  return {};
}

CameraStatus fault_status(CameraFault fault) {
  using State = CameraStatus::State;
  switch (fault) {
    case CameraFault::Busy: return {State::Busy, {}};
    case CameraFault::NotConnected: return {State::NotConnected, {}};
    case CameraFault::Blocked: return {State::Blocked, {}};
    case CameraFault::NoPicture: return {State::NoSignal, {}};
  }
  return {};
}

}  // namespace player::setup
