/*
 * Turns a folder path into an owned descriptor, or into the errno and its message when the open
 * fails.
 */
#include "beneath.hpp"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

namespace player::roomfx {

std::expected<base::OwnedFd, base::OpenFailure> open_folder(const std::filesystem::path& dir) {
  // O_PATH is enough because the descriptor only serves as the starting point for opening files
  // beneath it; O_DIRECTORY refuses anything but a folder.
  base::OwnedFd fd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return std::unexpected(base::OpenFailure{errno, std::generic_category().message(errno)});
  return fd;
}

}  // namespace player::roomfx
