#pragma once
// The camera device's install state and who reads it, for the rest of the
// studio. The state calls block for up to their time-out and longer: never
// call them on the user-interface or compose thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "camhost/cam_state.hpp"
#include "camhost/device.hpp"
#include "camhost/host.hpp"

namespace vcam_core {

using camhost::CamState;

CamState camera_status(std::uint32_t timeout_ms, camhost::Host& host);
// Starts the camera daemon (or finds it running) and waits for it to answer.
CamState camera_activate(std::uint32_t timeout_ms, camhost::Host& host);
// Stops writing frames, then stops the camera daemon.
CamState camera_deactivate(std::uint32_t timeout_ms, camhost::Host& host);
std::string camera_last_error(camhost::Host& host);

// The programs reading the virtual camera, summed up in one entry.
struct Reader {
  std::optional<std::string> name;  // always absent here
  std::uint32_t id = 0;             // always 0 here
  std::uint64_t frames = 0;         // frames the camera sent to readers
  std::uint64_t live = 0;           // studio frames among them
  std::uint32_t clients = 0;        // readers with the camera's stream started
};

// Empty when the camera is off or nobody reads it, else one entry.
std::vector<Reader> readers(const std::filesystem::path& socket = camhost::default_camera_socket());

}  // namespace vcam_core
