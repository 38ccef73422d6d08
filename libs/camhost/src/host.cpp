#include "camhost/host.hpp"

#include <mutex>

#include "camhost/device.hpp"

namespace camhost {
namespace {

std::mutex g_shared_lock;
LogFn g_shared_log = log_to_stderr;

}  // namespace

namespace {

ManagerOptions manager_options(HostOptions options, std::function<void()> stop_feeder) {
  ManagerOptions m;
  m.socket = std::move(options.socket);
  m.launch = std::move(options.launch);
  m.stop_feeder = std::move(stop_feeder);
  m.log = std::move(options.log);
  return m;
}

}  // namespace

Host::Host(HostOptions options)
    : feeder_(FeederOptions{options.socket, {}, options.log}),
      manager_(manager_options(std::move(options), [this] { feeder_.stop(); })) {}

Host& Host::shared() {
  // Never destroyed: nothing may run during static destruction.
  static Host* host = [] {
    std::lock_guard guard(g_shared_lock);
    return new Host(HostOptions{default_camera_socket(), {}, g_shared_log});
  }();
  return *host;
}

void Host::set_shared_log(LogFn log) {
  std::lock_guard guard(g_shared_lock);
  g_shared_log = std::move(log);
}

std::string Host::last_error() const {
  auto error = feeder_.last_error();
  return error.empty() ? manager_.last_error() : error;
}

}  // namespace camhost
