#include "camhost/device.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include "camcore/client.hpp"
#include "camcore/socket.hpp"

namespace camhost {

std::filesystem::path default_camera_socket() { return camcore::socket_path(camcore::camera_dir()); }

bool device_answers(const std::filesystem::path& socket, std::chrono::milliseconds timeout, std::stop_token stop) {
  return camcore::query_properties(socket, timeout, std::move(stop)).has_value();
}

std::expected<pid_t, std::string> daemon_pid(const std::filesystem::path& socket, std::chrono::milliseconds timeout,
                                             std::stop_token stop) {
  if (auto dir = camcore::check_private_dir(socket.parent_path(), false); !dir) return std::unexpected(dir.error());
  auto connected = camcore::PacketSocket::connect(socket, camcore::Deadline(timeout, std::move(stop)));
  if (!connected) return std::unexpected(connected.error());
  ucred cred{};
  socklen_t size = sizeof cred;
  if (getsockopt(connected->fd(), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
    return std::unexpected(std::string("cannot read the camera's peer credentials"));
  if (cred.uid != getuid()) return std::unexpected(std::string("the camera socket belongs to another user"));
  return cred.pid;
}

}  // namespace camhost
