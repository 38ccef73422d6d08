#include "camhost/host.hpp"

namespace camhost {
namespace {

ManagerOptions manager_options(HostOptions options, std::function<void()> stop_feeder) {
  ManagerOptions m;
  m.socket = std::move(options.socket);
  m.launch = std::move(options.launch);
  m.stop_feeder = std::move(stop_feeder);
  return m;
}

}  // namespace

Host::Host(HostOptions options)
    : feeder_(FeederOptions{.socket = options.socket}),
      manager_(manager_options(std::move(options), [this] { feeder_.stop(); })) {}

std::string Host::last_error() const {
  auto error = feeder_.last_error();
  return error.empty() ? manager_.last_error() : error;
}

}  // namespace camhost
