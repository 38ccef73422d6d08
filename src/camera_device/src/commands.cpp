#include "camera_device/commands.hpp"

#include <exception>

#include <fmt/format.h>

#include "camera_device/browser.hpp"
#include "camera_device/guide.hpp"
#include "camera_device/state_json.hpp"
#include "profile/profile.hpp"
#include "vcam_core/camera_host.hpp"

namespace camera_device {
namespace {

// Linux has no settings panes to open: the studio starts the camera itself,
// and access to webcams comes from device permissions.
constexpr std::string_view kNoCameraPane =
    "Linux has no camera privacy settings to open: a webcam can be used when your user may open its /dev/video "
    "device (usually as a member of the video group). The Zarnell Zovuzo camera itself needs no permission; see "
    "the camera set-up guide.";
constexpr std::string_view kNoExtensionsPane =
    "Linux has no camera settings to open: Zarnell Zovuzo starts its camera itself. To make every video program "
    "list it, follow the steps of the camera set-up guide.";

}  // namespace

boost::asio::awaitable<Answer> run(shell::Runtime& runtime, CameraCall call, std::shared_ptr<camhost::Host> host) {
  std::string failure;
  try {
    // The closure reaches the host by address (this frame holds the share):
    // g++ 12 releases a shared pointer held in a coroutine's awaited closure
    // once too often.
    const auto state = co_await runtime.blocking([call, &host = *host] { return call(kStateTimeoutMs, host); });
    co_return state_json(state, *host);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown failure";
  }
  co_return std::unexpected(fmt::format("the camera task failed: {}", failure));
}

boost::asio::awaitable<Answer> change_camera(shell::Runtime& runtime, CameraCall call, bool skip_camera_extension,
                                             std::shared_ptr<camhost::Host> host) {
  if (skip_camera_extension) co_return std::unexpected(std::string(kTestProfileRefusal));
  auto asked = run(runtime, call, std::move(host));
  co_return co_await std::move(asked);
}

boost::asio::awaitable<Answer> mac_camera_status(shell::Runtime& runtime, std::shared_ptr<camhost::Host> host) {
  return run(runtime, vcam_core::camera_status, std::move(host));
}

boost::asio::awaitable<Answer> mac_camera_activate(shell::Runtime& runtime, std::shared_ptr<camhost::Host> host) {
  return change_camera(runtime, vcam_core::camera_activate, profile::skip_camera_extension(), std::move(host));
}

boost::asio::awaitable<Answer> mac_camera_deactivate(shell::Runtime& runtime, std::shared_ptr<camhost::Host> host) {
  return change_camera(runtime, vcam_core::camera_deactivate, profile::skip_camera_extension(), std::move(host));
}

json::Value camera_state(camhost::Host& host) {
  const bool on = vcam_core::camera_status(kShortStateTimeoutMs, host) == camhost::CamState::active;
  return camera_state_text(on ? CameraState::On : CameraState::InstalledOff);
}

Answer mac_camera_guide() { return guide(); }

Answer mac_camera_open_settings(const std::optional<std::string>& pane) {
  return std::unexpected(std::string(pane == "camera" ? kNoCameraPane : kNoExtensionsPane));
}

Answer open_setup_guide(BrowserOpeners& openers, std::string_view site_origin) {
  if (auto opened = openers.open(std::string(site_origin) + std::string(kSetupGuidePath)); !opened)
    return std::unexpected(opened.error());
  return json::Value();
}

}  // namespace camera_device
