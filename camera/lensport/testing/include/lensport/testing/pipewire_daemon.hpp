#pragma once
// A private PipeWire daemon for tests, in a runtime folder of the test's own:
// only what a direct link between two clients needs (the native protocol,
// client nodes, the adapter and the link factory), no session manager.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "test_support/owned_child.hpp"

namespace lensport::testing {

class PipewireDaemon {
 public:
  // In a new private folder under /tmp: a short path, as a local socket's
  // path holds at most 107 bytes.
  PipewireDaemon() {
    std::string pattern = "/tmp/zz-pw-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    std::ofstream(dir_ / "pipewire.conf") << R"(context.properties = {
  core.daemon = true
  core.name = pipewire-0
  support.dbus = false
}
context.spa-libs = { support.* = support/libspa-support }
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-access }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-link-factory }
]
)";
  }
  ~PipewireDaemon() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  PipewireDaemon(const PipewireDaemon&) = delete;
  PipewireDaemon& operator=(const PipewireDaemon&) = delete;

  // What clients name as the remote to reach this daemon.
  std::string remote() const { return (dir_ / "pipewire-0").string(); }

  // Starts the daemon and waits until its socket takes connections; the
  // reason when it cannot.
  std::optional<std::string> start() {
    std::filesystem::remove(dir_ / "pipewire-0");
    try {
      daemon_.emplace("env",
                      std::vector<std::string>{"XDG_RUNTIME_DIR=" + dir_.string(), "PIPEWIRE_RUNTIME_DIR=" + dir_.string(),
                                               "HOME=" + dir_.string(), "pipewire", "-c",
                                               (dir_ / "pipewire.conf").string()},
                      base::SpawnOptions{.err = base::Stdio::Null});
    } catch (const std::exception& e) {
      return e.what();
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The socket's file is there from its bind, a moment before the daemon
    // listens: a client connecting in between is refused.
    while (!accepts(remote())) {
      if (!daemon_->running()) return "the pipewire daemon ended at start";
      if (std::chrono::steady_clock::now() > end) return "the pipewire daemon took no connections";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  void stop() { daemon_.reset(); }

 private:
  static bool accepts(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
  }

  std::filesystem::path dir_;
  std::optional<test_support::OwnedChild> daemon_;
};

}  // namespace lensport::testing
