#pragma once
// The camera device's install state, as the studio reports it. On Linux the
// device is the lensport daemon: "active" means the daemon answers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace camhost {

enum class CamState : std::int32_t {
  unknown = 0,           // no answer within the time-out
  notInstalled = 1,      // no daemon serves the camera
  awaitingApproval = 2,  // never on Linux: nobody has to allow the daemon
  active = 3,            // the daemon answers on the camera socket
  rebootRequired = 4,    // never on Linux
  error = 5,             // the last request failed; the last error says why
  uninstalling = 6,      // never on Linux
  pending = 7,           // a start or stop is under way
};

// The case for 0 to 7, nothing for any other raw value.
std::optional<CamState> cam_state_from_raw(std::int32_t raw);
// "unknown", "not_installed", "awaiting_approval", ...
std::string_view label(CamState state);

}  // namespace camhost
