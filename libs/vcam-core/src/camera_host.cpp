#include "vcam_core/camera_host.hpp"

#include <chrono>
#include <limits>

#include "base/numeric.hpp"
#include "camcore/client.hpp"

namespace vcam_core {

CamState camera_status(std::uint32_t timeout_ms, camhost::Host& host) { return host.manager().status(timeout_ms); }
CamState camera_activate(std::uint32_t timeout_ms, camhost::Host& host) { return host.manager().activate(timeout_ms); }
CamState camera_deactivate(std::uint32_t timeout_ms, camhost::Host& host) {
  return host.manager().deactivate(timeout_ms);
}
std::string camera_last_error(camhost::Host& host) { return host.last_error(); }

std::vector<Reader> readers(const std::filesystem::path& socket) {
  const auto props = camcore::query_properties(socket, std::chrono::seconds(1));
  if (!props || props->clients == 0) return {};
  return {Reader{std::nullopt, 0, props->frames, props->live, base::saturate_cast<std::uint32_t>(props->clients)}};
}

}  // namespace vcam_core
