#pragma once
// Opening web pages and the short camera state other modules report.
#include <expected>
#include <string>
#include <string_view>

namespace camera_device {

// The product camera as the pages and reports see it.
enum class CameraState { NotInstalled = 0, InstalledOff = 1, On = 2 };
// "not_installed", "installed_off", "on".
std::string_view camera_state_text(CameraState state);

// Opens an https page in the user's browser (xdg-open, not waited for).
// Fails with "not an https page" for anything else, or with the text of a
// failed start.
std::expected<void, std::string> open_in_browser(std::string_view url);

}  // namespace camera_device
