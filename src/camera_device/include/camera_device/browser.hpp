#pragma once
// Opening web pages and the short camera state other modules report.
#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/process.hpp"

namespace camera_device {

// The product camera as the pages and reports see it.
enum class CameraState { NotInstalled = 0, InstalledOff = 1, On = 2 };
// "not_installed", "installed_off", "on".
std::string_view camera_state_text(CameraState state);

// Opens https pages in the user's browser (xdg-open, not waited for). The
// openers it started are reaped on later calls so none lingers; one studio
// keeps one in the app's state, each test makes its own.
class BrowserOpeners {
 public:
  // Fails with "not an https page" for anything else, or with the text of a
  // failed start.
  std::expected<void, std::string> open(std::string_view url);

 private:
  std::mutex lock_;
  std::vector<base::Child> running_;
};

}  // namespace camera_device
