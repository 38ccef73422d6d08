#pragma once
// Opening files of a pack folder so that nothing outside it is ever reached:
// the kernel refuses any step of the path, symbolic links included, that
// would leave the folder (EXDEV).
#include <expected>
#include <filesystem>
#include <string>

#include "base/owned_fd.hpp"

namespace player::roomfx {

// Errors are errno values.
std::expected<base::OwnedFd, int> open_folder(const std::filesystem::path& dir);
std::expected<base::OwnedFd, int> open_beneath(int dir_fd, const std::filesystem::path& relative);
std::expected<std::string, int> read_all(int fd);

}  // namespace player::roomfx
