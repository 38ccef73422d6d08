#pragma once
// One running studio per entry name. The first start holds a lock file in the
// runtime folder and listens on a Unix socket beside it; a later start finds
// the lock taken, hands its arguments and working folder to the running one
// over the socket, and ends.
#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/owned_fd.hpp"

namespace shell {

// What a second start hands over.
struct Handover {
  std::vector<std::string> args;
  std::string cwd;
};

class SingleInstance {
 public:
  struct HandedOver {};  // another instance runs and has received our start

  // `dir` must be a private folder (see paths::ensure_private_dir).
  static std::expected<std::variant<SingleInstance, HandedOver>, std::string> acquire(
      const std::filesystem::path& dir, const Handover& ours,
      std::chrono::milliseconds patience = std::chrono::seconds(3));

  SingleInstance(SingleInstance&& other) noexcept = default;
  SingleInstance& operator=(SingleInstance&& other) noexcept;
  ~SingleInstance();

  // The listening socket, for the event loop to watch (readable = a start is waiting).
  int listen_fd() const { return listen_fd_.get(); }

  // Takes one waiting start, if any; starts from another user are refused.
  std::optional<Handover> accept_one();

  // Closes the socket and the lock so that a new instance may start.
  void release();

 private:
  SingleInstance(base::OwnedFd lock_fd, base::OwnedFd listen_fd, std::filesystem::path socket_path);
  base::OwnedFd lock_fd_;
  base::OwnedFd listen_fd_;
  std::filesystem::path socket_path_;
};

}  // namespace shell
