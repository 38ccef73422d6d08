#pragma once
// The camera socket: where it lives, and packets with file descriptors over it.
//
// The socket is one per user, shared by every profile of the studio. Its
// folder is private (0700) and owned by the user; the daemon also checks the
// uid of every peer.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "base/owned_fd.hpp"
#include "camcore/protocol.hpp"

namespace camcore {

// Environment variable that moves the camera folder (tests, side-by-side runs).
inline constexpr const char* kCameraDirEnv = "ZZ_CAMERA_DIR";
inline constexpr const char* kSocketName = "camera.sock";

// $ZZ_CAMERA_DIR, else $XDG_RUNTIME_DIR/zarnell-camera (when absolute, by
// base's user-folder rules), else base's temporary folder of the user
// (/tmp/zarnell-camera-<uid>). Only computes the path.
std::filesystem::path camera_dir();
inline std::filesystem::path socket_path(const std::filesystem::path& dir) { return dir / kSocketName; }

// Checks that the folder is a real folder (not a symbolic link) owned by this
// user with no access for anyone else; with `create`, makes it 0700 first when
// missing. Clients check too, so that nobody else's folder in /tmp can stand
// in for the camera's.
std::expected<void, std::string> check_private_dir(const std::filesystem::path& dir, bool create);

// The time one request to the camera may take, cut short when `stop` is
// requested (a program that quits does not wait out a frozen camera).
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds timeout, std::stop_token stop = {});
  // No time left, or the stop was requested.
  bool passed() const;
  // How long the next wait may last: the time left, in short steps while a
  // stop can come, so that a stop is noticed at once.
  std::chrono::milliseconds step() const;

 private:
  std::chrono::steady_clock::time_point end_;
  std::stop_token stop_;
};

struct Packet {
  wire::Message message;
  base::OwnedFd fd;  // present only on `Buffer`
};

// Why a receive gave no packet.
enum class ReceiveStatus { wouldBlock, closed, malformed };
struct ReceiveError {
  ReceiveStatus status;
  std::string text;
};

// One end of a SOCK_SEQPACKET connection; close-on-exec, never raises SIGPIPE.
// Sending is safe from several threads (each packet goes out whole).
class PacketSocket {
 public:
  explicit PacketSocket(base::OwnedFd fd) : fd_(std::move(fd)) {}
  // Fails once the deadline passes: a listener that stopped accepting (its
  // queue of waiting connections full) cannot hold the caller longer.
  static std::expected<PacketSocket, std::string> connect(const std::filesystem::path& path, const Deadline& deadline);

  // Never blocks: a full socket is an error with the text "would block".
  std::expected<void, std::string> send(const wire::Message& message, int fd = -1) const;
  // Never blocks. A `Buffer` must carry exactly one descriptor and no other
  // message may carry any; anything else is malformed.
  std::expected<Packet, ReceiveError> receive() const;
  // Waits up to `timeout` for something to read (or the peer to go away).
  bool wait_readable(std::chrono::milliseconds timeout) const;
  std::optional<uid_t> peer_uid() const;
  // Ends the connection for the peer; the descriptor stays until destruction.
  void shutdown() const;
  int fd() const { return fd_.get(); }

 private:
  base::OwnedFd fd_;
};

// True when something listens at `path`, also one that takes no connections
// now (its queue of waiting connections full); decided within the deadline.
bool someone_listens(const std::filesystem::path& path, const Deadline& deadline);

// A listening socket at `path` (a stale socket file is replaced). Fails when
// another daemon listens there, even a frozen one.
std::expected<base::OwnedFd, std::string> listen_at(const std::filesystem::path& path);

}  // namespace camcore
