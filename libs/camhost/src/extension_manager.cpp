#include "camhost/extension_manager.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "camcore/config.hpp"
#include "base/user_dirs.hpp"
#include "camcore/socket.hpp"
#include "camhost/device.hpp"
#include "camhost/log.hpp"

namespace camhost {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kStopPollMs = 20;

const std::string kNotStarted = "camera_not_started: the camera is installed but the camera daemon did not start";
const std::string kNotFound = "extension_not_found: the camera daemon lensport could not be started";

}  // namespace

std::filesystem::path find_lensport() {
  std::error_code ec;
  const auto exe_dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  if (!ec) {
    // Installed side by side, or the build tree's layout (src/app beside camera/lensport).
    for (const auto& candidate : {exe_dir / "lensport", exe_dir / "../../camera/lensport/lensport"})
      if (access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
  }
  return "lensport";
}

LaunchFn launch_program(std::filesystem::path program) {
  return [program = std::move(program)](const std::filesystem::path& dir) {
    // A daemon: it outlives the studio and must not hold the studio's
    // standard streams open. Its own lines come through a pipe of their own.
    base::SpawnOptions options{base::Stdio::Null, base::Stdio::Null, base::Stdio::Pipe};
    return base::spawn(program.string(), {"--dir", dir.string()}, options);
  };
}

bool installed_with_unit(const std::filesystem::path& executable) {
  const auto bin = executable.parent_path();
  std::error_code ec;
  return bin.filename() == "bin" &&
         std::filesystem::is_regular_file(bin.parent_path() / "lib/systemd/user" / kCameraUnit, ec);
}

LaunchFn launch_unit(std::string unit, LaunchFn fallback) {
  return [unit = std::move(unit), fallback = std::move(fallback)](const std::filesystem::path& dir)
             -> std::expected<std::optional<base::Child>, std::string> {
    if (dir != base::runtime_folder("zarnell-camera")) return fallback(dir);
    base::SpawnOptions quiet{base::Stdio::Null, base::Stdio::Null, base::Stdio::Null};
    auto systemctl = base::spawn("systemctl", {"--user", "--no-ask-password", "start", unit}, quiet);
    const std::optional<int> status = systemctl ? systemctl->wait() : std::nullopt;
    if (status == 0) {
      log_line(base::LogLevel::info, "camera daemon started by=unit unit=" + unit);
      return std::nullopt;
    }
    const std::string why = systemctl ? "status " + std::to_string(status.value_or(-1)) : systemctl.error();
    log_line(base::LogLevel::info, "camera unit not started unit=" + unit + " reason=\"" + why + "\" then=lensport");
    return fallback(dir);
  };
}

LaunchFn default_launch() {
  LaunchFn program = launch_program(find_lensport());
  std::error_code ec;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !installed_with_unit(executable)) return program;
  return launch_unit(std::string(kCameraUnit), std::move(program));
}

ExtensionManager::ExtensionManager(ManagerOptions options) : options_(std::move(options)) {
  if (!options_.launch) options_.launch = default_launch();
}

CamState ExtensionManager::last_state() const {
  std::lock_guard guard(lock_);
  return lastState_;
}

std::string ExtensionManager::last_error() const {
  std::lock_guard guard(lock_);
  return lastError_;
}

void ExtensionManager::record(CamState state, const std::string& error) {
  std::lock_guard guard(lock_);
  lastState_ = state;
  // A failure without a text keeps the reason given before it.
  if (!(error.empty() && state == CamState::error)) lastError_ = error;
}

bool ExtensionManager::device_present(std::stop_token stop) const {
  return device_answers(options_.socket, kLookupTimeout, std::move(stop));
}

bool ExtensionManager::wait_for_device(std::stop_token stop) {
  return camcore::CamRecovery::waitFor(
      options_.deviceWaitMs, options_.pollMs, [&] { return device_present(stop); }, stop);
}

void ExtensionManager::reap_children() {
  std::erase_if(children_, [](base::Child& child) { return child.try_wait().has_value(); });
}

CamState ExtensionManager::status(std::uint32_t timeout_ms, std::stop_token stop) {
  if (device_present(stop)) return CamState::active;
  // Nobody listens at all: no daemon serves the camera.
  if (!camcore::someone_listens(options_.socket, camcore::Deadline(kLookupTimeout, stop))) {
    record(CamState::notInstalled, "");
    return CamState::notInstalled;
  }
  // Somebody listens: give it the whole time-out to answer.
  if (!device_answers(options_.socket, std::chrono::milliseconds(timeout_ms), stop)) return CamState::unknown;
  record(CamState::active, "");
  return CamState::active;
}

void ExtensionManager::request_activation(std::stop_token stop) {
  reap_children();
  // A daemon already serves the camera: the request ends as for an identical
  // installed copy, which counts as active.
  if (device_present(stop)) return record(CamState::active, "");
  auto child = options_.launch(options_.socket.parent_path());
  if (!child) {
    log_line(base::LogLevel::error, "cannot start lensport: " + child.error());
    return record(CamState::error, kNotFound);
  }
  if (*child) {
    if (const int err = (*child)->take_stderr(); err >= 0) daemonLog_.follow(base::OwnedFd(err));
    children_.push_back(std::move(**child));
  }
  record(CamState::active, "");
}

void ExtensionManager::request_deactivation(std::uint32_t timeout_ms, std::stop_token stop) {
  reap_children();
  const auto pid = daemon_pid(options_.socket, kLookupTimeout, stop);
  if (!pid) return record(CamState::notInstalled, "");
  if (kill(*pid, SIGTERM) != 0) return record(CamState::error, std::strerror(errno));
  const bool gone = camcore::CamRecovery::waitFor(
      timeout_ms, kStopPollMs,
      [&] {
        reap_children();
        return !daemon_pid(options_.socket, kLookupTimeout, stop).has_value();
      },
      stop);
  // Not gone in time: the state stays as recorded before the request.
  if (gone) record(CamState::notInstalled, "");
}

CamState ExtensionManager::activate(std::uint32_t timeout_ms, std::stop_token stop) {
  std::lock_guard requests(requests_);
  // The caller gave up (the studio quits): the start is left pending.
  const auto given_up = [&] {
    record(CamState::pending, "");
    return CamState::pending;
  };
  const bool present = device_present(stop);
  if (!present) record(CamState::pending, "");
  request_activation(stop);
  const CamState s = last_state();
  // The camera works: how the request itself ended does not matter.
  if (present) return CamState::active;
  if (s != CamState::active) return s;
  if (wait_for_device(stop)) return CamState::active;
  if (stop.stop_requested()) return given_up();

  log_line(base::LogLevel::error, "camera enabled but no device, deactivating and activating again");
  record(CamState::pending, "");
  request_deactivation(timeout_ms, stop);
  // Only a deactivation that finished without error lets a second start follow.
  if (const auto after = last_state(); after != CamState::notInstalled) return after;
  if (stop.stop_requested()) return given_up();
  record(CamState::pending, "");
  request_activation(stop);
  if (const auto after = last_state(); after != CamState::active) return after;
  if (wait_for_device(stop)) return CamState::active;
  if (stop.stop_requested()) return given_up();
  record(CamState::error, kNotStarted);
  return CamState::error;
}

CamState ExtensionManager::deactivate(std::uint32_t timeout_ms) {
  if (options_.stop_feeder) options_.stop_feeder();
  std::lock_guard requests(requests_);
  record(CamState::pending, "");
  request_deactivation(timeout_ms, {});
  return last_state();
}

}  // namespace camhost
