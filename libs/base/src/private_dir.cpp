#include "base/private_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace base {

std::expected<std::optional<mode_t>, PrivateDirProblem> check_private_dir(const std::filesystem::path& dir,
                                                                         OpenFolder open_folder) {
  struct stat info {};
  if (lstat(dir.c_str(), &info) != 0) return std::unexpected(PrivateDirProblem{PrivateDirFault::unreadable, errno});
  if (!S_ISDIR(info.st_mode)) return std::unexpected(PrivateDirProblem{PrivateDirFault::not_a_folder});
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return std::unexpected(PrivateDirProblem{PrivateDirFault::unreadable, error});
  }
  std::expected<std::optional<mode_t>, PrivateDirProblem> result{std::nullopt};
  if (info.st_uid != geteuid()) {
    result = std::unexpected(PrivateDirProblem{PrivateDirFault::other_owner});
  } else if ((info.st_mode & 077) != 0) {
    if (open_folder == OpenFolder::make_private && ::fchmod(fd, 0700) == 0)
      result = info.st_mode & 07777;
    else
      result = std::unexpected(PrivateDirProblem{PrivateDirFault::open_to_others});
  }
  ::close(fd);
  return result;
}

}  // namespace base
