#pragma once
// Opening a file that comes from outside (a package, a scene, a peer or the
// user) for reading. A named pipe in its place would hold an ordinary open
// until some writer came, and a device or a folder is no file to read: the
// open never blocks, and anything but a regular file is refused before a
// byte is read. The descriptor given reads as a blocking one again.
#include <expected>
#include <filesystem>
#include <string>

#include "base/owned_fd.hpp"

namespace base {

// Why an open gave nothing.
struct OpenFailure {
  int error = 0;       // the system's error number; 0 when the file is not a regular file
  std::string reason;  // "not a regular file" or the system's message

  // "{path}: {reason}", as most readers report it.
  std::string about(const std::filesystem::path& path) const { return path.string() + ": " + reason; }
};

std::expected<OwnedFd, OpenFailure> open_regular(const std::filesystem::path& path);

// `relative` beneath the open folder `dir_fd`, the kernel refusing every
// step (symbolic links included) that would leave it (EXDEV).
std::expected<OwnedFd, OpenFailure> open_regular_beneath(int dir_fd, const std::filesystem::path& relative);

}  // namespace base
