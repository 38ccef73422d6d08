#pragma once
// The camera-extension commands of the pages. Answers are JSON; a failure is
// the text the page shows.
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "camera_device/browser.hpp"
#include "camhost/host.hpp"
#include "json/value.hpp"
#include "shell/runtime.hpp"

namespace camera_device {

using Answer = std::expected<json::Value, std::string>;
using CameraCall = camhost::CamState (*)(std::uint32_t timeout_ms, camhost::Host& host);

inline constexpr std::uint32_t kStateTimeoutMs = 15'000;
inline constexpr std::uint32_t kShortStateTimeoutMs = 5'000;
inline constexpr std::string_view kTestProfileRefusal =
    "This test profile does not install or remove the shared Zarnell Zovuzo camera";
inline constexpr std::string_view kSetupGuidePath = "/studio/setup";

// Runs `call` with 15 s on the runtime's blocking pool and answers its state
// JSON; a background task that fails answers its failure's text. The call
// keeps a share of `host` until it ends.
boost::asio::awaitable<Answer> run(shell::Runtime& runtime, CameraCall call, std::shared_ptr<camhost::Host> host);

// `mac_camera_status`, `mac_camera_activate`, `mac_camera_deactivate` (tasks)
// on the app's camera host.
boost::asio::awaitable<Answer> mac_camera_status(shell::Runtime& runtime, std::shared_ptr<camhost::Host> host);
boost::asio::awaitable<Answer> mac_camera_activate(shell::Runtime& runtime, std::shared_ptr<camhost::Host> host);
boost::asio::awaitable<Answer> mac_camera_deactivate(shell::Runtime& runtime, std::shared_ptr<camhost::Host> host);
// The same with a given test-profile switch, for tests.
boost::asio::awaitable<Answer> change_camera(shell::Runtime& runtime, CameraCall call, bool skip_camera_extension,
                                             std::shared_ptr<camhost::Host> host);

// `camera_state` (a task that blocks its worker for up to 5 s): "on" or
// "installed_off"; never fails.
json::Value camera_state(camhost::Host& host);

// `mac_camera_guide` (main thread): the guide with this system's "family".
Answer mac_camera_guide();

// `mac_camera_open_settings` (main thread): Linux has no settings panes, so it
// always fails with a text saying so, one for {"pane": "camera"} (webcam
// access) and one for every other pane, pointing to the set-up guide. It
// starts no process.
Answer mac_camera_open_settings(const std::optional<std::string>& pane);

// `open_setup_guide` (main thread): the maker's set-up guide page on `site_origin`.
Answer open_setup_guide(BrowserOpeners& openers, std::string_view site_origin);

}  // namespace camera_device
