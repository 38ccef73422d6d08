/*
 * Answers the pages' requests about the camera, its set-up guide and the system settings. Status,
 * activation and deactivation go through run(), which makes the camera host call on the runtime's
 * blocking side and turns the state into JSON, or an exception into error text. The two calls that
 * change the camera pass change_camera first, which refuses them under a test profile. The guide,
 * settings and browser requests are plain functions that answer directly.
 */
#include "mac/commands.hpp"

#include <exception>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "base/process.hpp"
#include "mac/browser.hpp"
#include "mac/guide.hpp"
#include "mac/state_json.hpp"
#include "profile/profile.hpp"
#include "vcam_core/camera_host.hpp"

namespace mac {
namespace {

constexpr std::string_view kCameraPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera";
constexpr std::string_view kExtensionsPane = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";

// The first file that opens wins, even if it is empty. With neither, the empty text makes the
// guide fall back to its default version.
std::string read_os_release() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  return {};
}

}  // namespace

boost::asio::awaitable<Answer> run(shell::Runtime& runtime, CameraCall call, camhost::Host& host) {
  std::string failure;
  try {
    // `host` is captured by reference, so it must outlive the blocking call; `call` is copied.
    const auto state = co_await runtime.blocking([call, &host] { return call(kStateTimeoutMs, host); });
    co_return state_json(state, host);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown failure";
  }
  co_return std::unexpected(fmt::format("the camera task failed: {}", failure));
}

boost::asio::awaitable<Answer> change_camera(shell::Runtime& runtime, CameraCall call, bool skip_camera_extension,
                                             camhost::Host& host) {
  // Comes before the host is touched, so a refused call has no effect on the camera.
  if (skip_camera_extension) co_return std::unexpected(std::string(kTestProfileRefusal));
  co_return co_await run(runtime, call, host);
}

boost::asio::awaitable<Answer> mac_camera_status(shell::Runtime& runtime) {
  // Skips the test-profile check, because reading the state changes nothing.
  return run(runtime, vcam_core::camera_status);
}

boost::asio::awaitable<Answer> mac_camera_activate(shell::Runtime& runtime) {
  return change_camera(runtime, vcam_core::camera_activate, profile::skip_camera_extension(),
                       camhost::Host::shared());
}

boost::asio::awaitable<Answer> mac_camera_deactivate(shell::Runtime& runtime) {
  return change_camera(runtime, vcam_core::camera_deactivate, profile::skip_camera_extension(),
                       camhost::Host::shared());
}

// Folds the state into two answers: whatever is not active reads as InstalledOff. It calls the
// host on the caller's own thread, hence the separate short timeout.
json::Value camera_state(camhost::Host& host) {
  const bool on = vcam_core::camera_status(kShortStateTimeoutMs, host) == camhost::CamState::active;
  return camera::camera_state_text(on ? camera::CameraState::On : camera::CameraState::InstalledOff);
}

Answer mac_camera_guide() { return guide_for(read_os_release()); }

std::string_view settings_url(const std::optional<std::string>& pane) {
  // An empty optional does not equal "camera", so no pane and an unknown pane both give the
  // extensions pane.
  return pane == "camera" ? kCameraPane : kExtensionsPane;
}

Answer mac_camera_open_settings(const std::optional<std::string>& pane) {
  base::SpawnOptions options;
  options.in = base::Stdio::Null;
  auto opener = base::spawn("xdg-open", {std::string(settings_url(pane))}, options);
  if (!opener) return std::unexpected(opener.error());
  // Blocks until the opener has exited. When there is no exit status to read, the error text shows
  // -1.
  const auto status = opener->wait();
  if (status == 0) return json::Value();
  return std::unexpected(fmt::format("open exited exit status: {}", status.value_or(-1)));
}

Answer open_setup_guide(std::string_view site_origin) {
  if (auto opened = camera::open_in_browser(std::string(site_origin) + std::string(kSetupGuidePath)); !opened)
    return std::unexpected(opened.error());
  return json::Value();
}

}  // namespace mac
