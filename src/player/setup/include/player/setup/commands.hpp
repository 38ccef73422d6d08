#pragma once
// The camera set-up page's state and source commands. Handlers are plain
// functions of the camera control state, the device lists and an event sink,
// so that the command table only names them.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player/setup/matching.hpp"

namespace player::setup {

struct Mic {
  std::string id;
  std::string name;
  bool is_default = false;
};

// The attached devices the set-up page lists.
class Devices {
 public:
  virtual ~Devices() = default;
  // Every attached webcam, in the capture module's order.
  virtual std::expected<std::vector<CameraInfo>, std::string> webcams() = 0;
  // Appends the phone lanes that have a recent picture or are `current`.
  virtual void append_phones(std::vector<CameraInfo>& cameras, const std::optional<std::string>& current) = 0;
  // The microphone list, or why the system's audio inputs could not be read.
  virtual std::expected<std::vector<Mic>, std::string> mics() = 0;
};

// The microphone list; when it cannot be read, "mic list failed: {}" goes to the
// log and the list is empty.
std::vector<Mic> listed_mics(Devices& devices);

// Sends a named event with its payload to every window.
using Emit = std::function<void(std::string_view event, const json::Value& payload)>;

// "setup://sources" with a null payload.
void notify_sources(const Emit& emit);

api::ApiError source_err(const ChangeError& error);
api::ApiError source_err(sources::SourceError error);

// The name a camera key is listed under; none without a key.
std::expected<std::optional<std::string>, api::ApiError> listed_name(Devices& devices,
                                                                      const std::optional<std::string>& key);

json::Value setup_state(const CameraCtl& ctl, Devices& devices);

std::expected<void, api::ApiError> setup_select(CameraCtl& ctl, Devices& devices, const Emit& emit,
                                                const std::optional<std::string>& camera,
                                                const std::optional<std::string>& source);
std::expected<std::string, api::ApiError> setup_source_add(CameraCtl& ctl, Devices& devices, const Emit& emit,
                                                           const std::optional<std::string>& camera);
std::expected<void, api::ApiError> setup_source_name(CameraCtl& ctl, const Emit& emit, const std::string& id,
                                                     const std::string& name);
std::expected<void, api::ApiError> setup_source_forget(CameraCtl& ctl, const Emit& emit, const std::string& id);
std::expected<std::string, api::ApiError> setup_scene_add(CameraCtl& ctl, const Emit& emit, const std::string& scene,
                                                          const std::string& name);

}  // namespace player::setup
