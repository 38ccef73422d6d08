#pragma once
// The page commands `update_check` and `update_install`: the program's side of
// updating (preparing the updater, the progress event, the log lines, the
// restart). The updater itself does the checking and installing.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "shell/updater.hpp"

namespace shell {
class App;
}

namespace updater {

// What the commands need of the running studio. `studio_of` gives the real
// one; tests give their own.
// One download-and-replace at a time in one studio: a second install waits
// for the first instead of unpacking beside it. Kept with the app's state,
// which the app lets go only after the tasks that wait on it have gone.
struct InstallTurns {
  std::binary_semaphore turn{1};
};

struct Studio {
  std::string version;
  // Prepares an updater that will call `before_exit` if it must end the program itself.
  std::function<std::expected<std::unique_ptr<shell::Updater>, std::string>(std::function<void()> before_exit)>
      prepare;
  std::function<void()> before_exit;
  // Sends "update://progress" with the percentage, or null.
  std::function<void(std::optional<int>)> emit_progress;
  std::function<void()> restart;
  std::shared_ptr<InstallTurns> installs = std::make_shared<InstallTurns>();
};

Studio studio_of(shell::App& app);

// The offered version, or nothing (unstamped build, no offer, or a failure,
// which goes to standard error only).
boost::asio::awaitable<std::optional<std::string>> update_check(const Studio& studio);

enum class Installed {
  Nothing,     // unstamped build, or no update offered
  Restarting,  // installed; the program is being started again, so nobody is answered
};
// A failure is the updater's error text, whole, for the page.
boost::asio::awaitable<std::expected<Installed, std::string>> update_install(const Studio& studio);

// Logs the failure of one install stage ("setup", "check" or "install") with
// the error cut to 300 characters, and gives the whole error back.
std::string install_failed(std::string_view stage, std::string error);

}  // namespace updater
