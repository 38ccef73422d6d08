#pragma once
// The camera daemon's event loop: the per-user camera socket, its clients
// (one writer on the sink stream, any number of readers on the source stream,
// property queries), the device's two timers, the loopback output and the
// PipeWire node.
//
// Every client must be of this user (checked with SO_PEERCRED); a client that
// sends anything malformed is disconnected, and the daemon carries on.
#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "camcore/socket.hpp"
#include "lensport/device.hpp"

namespace lensport {

struct ServerOptions {
  std::filesystem::path dir;  // the camera folder; created 0700 when missing
  // Everything the daemon times: the timers that pace its frames, their
  // presentation times, how long readers and consumers may hold a frame.
  std::shared_ptr<base::Clock> clock = base::system_clock();
  std::optional<std::filesystem::path> standbyCard;
  bool useLoopback = true;
  // The PipeWire daemon the camera node is offered on: empty for the user's
  // session daemon, nothing for none.
  std::optional<std::string> pipewireRemote = std::string();
  // How often that daemon is tried again while it cannot be reached.
  std::chrono::milliseconds pipewireRetry{1000};
  // A client that has not said hello this long after connecting is closed.
  std::chrono::milliseconds helloWait{2000};
};

class Server {
 public:
  static std::expected<std::unique_ptr<Server>, std::string> open(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Serves until `stop`.
  void run();
  // One round: waits up to `maxWait` for clients or a timer, handles what is
  // due. False once stopped.
  bool runOnce(std::chrono::milliseconds maxWait);
  // Safe from any thread and from a signal handler.
  void stop();

  const std::filesystem::path& socketPath() const { return socketPath_; }

 private:
  struct Connection;
  struct Impl;
  explicit Server(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::filesystem::path socketPath_;
};

}  // namespace lensport
