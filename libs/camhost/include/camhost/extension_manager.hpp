#pragma once
// Starts, stops and queries the camera device: the lensport daemon that owns
// the per-user camera socket. "active" means a daemon answers there; an
// activation starts one (or restarts it once when it never answers), a
// deactivation stops whoever serves the socket, as long as it is this user's.
//
// The three requests block their caller: never call them on the user-interface
// or compose thread. Requests are made one at a time; `status` and the state
// getters never wait for a request.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/child_log.hpp"
#include "base/process.hpp"
#include "camhost/cam_state.hpp"
#include "camhost/log.hpp"

namespace camhost {

// Starts the daemon for the camera folder `dir`: the daemon as a child of
// ours, or none when the user's service manager started it.
using LaunchFn =
    std::function<std::expected<std::optional<base::Child>, std::string>(const std::filesystem::path& dir)>;

// `lensport` beside the running program, then where the build tree puts it,
// then on PATH.
std::filesystem::path find_lensport();
// Starts `program --dir DIR` with standard input and output closed and its
// standard error in a pipe, whose lines the manager passes on to the log.
LaunchFn launch_program(std::filesystem::path program);

// The systemd user unit an install carries for the camera daemon.
inline constexpr std::string_view kCameraUnit = "zarnell-camera.service";
// Whether the program at `executable` is installed with the camera's user
// unit (`lib/systemd/user/` of the folder above its `bin`).
bool installed_with_unit(const std::filesystem::path& executable);
// Asks the user's service manager to start `unit` (`systemctl --user start`,
// waited for) when the camera folder is the user's own one, which the unit's
// daemon serves; `fallback` starts the daemon itself for another folder, or
// when the manager cannot (no user manager, the unit unknown or failing).
LaunchFn launch_unit(std::string unit, LaunchFn fallback);
// The studio's way: through the user unit when installed with one, else the
// program `find_lensport` finds.
LaunchFn default_launch();

struct ManagerOptions {
  std::filesystem::path socket;  // the camera socket
  LaunchFn launch;
  std::uint32_t deviceWaitMs = 8000;  // how long an started daemon may take to answer
  std::uint32_t pollMs = 250;
  std::function<void()> stop_feeder;  // run before every deactivation
};

class ExtensionManager {
 public:
  explicit ExtensionManager(ManagerOptions options);
  ExtensionManager(const ExtensionManager&) = delete;
  ExtensionManager& operator=(const ExtensionManager&) = delete;

  // `status` and `activate` give up when `stop` is requested: their waits end
  // at once, and the state is what it was at that moment.
  CamState status(std::uint32_t timeout_ms, std::stop_token stop = {});
  CamState activate(std::uint32_t timeout_ms, std::stop_token stop = {});
  CamState deactivate(std::uint32_t timeout_ms);

  CamState last_state() const;
  std::string last_error() const;

  // Stops passing on the lines of the daemons it started (they lose their
  // standard error); a later start passes on its daemon's lines again. Call
  // when nothing is to be logged any more (the studio ends).
  void stop_daemon_log() { daemonLog_.stop(); }

 private:
  void record(CamState state, const std::string& error);
  bool device_present(std::stop_token stop) const;
  bool wait_for_device(std::stop_token stop);
  // The requests as the system would answer them; each records its outcome.
  void request_activation(std::stop_token stop);
  void request_deactivation(std::uint32_t timeout_ms, std::stop_token stop);
  void reap_children();

  ManagerOptions options_;
  mutable std::mutex lock_;  // guards the two fields below only
  CamState lastState_ = CamState::unknown;
  std::string lastError_;
  std::mutex requests_;  // one request at a time; guards `children_`
  std::vector<base::Child> children_;
  base::ChildLog daemonLog_{"lensport", log_line};
};

}  // namespace camhost
