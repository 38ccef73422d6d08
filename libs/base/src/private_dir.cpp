/*
 * Checks that a directory belongs to the effective user and gives group and others no access,
 * tightening it to 0700 if asked. Success is empty when nothing had to change, and otherwise holds
 * the mode from before.
 */
#include "base/private_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/owned_fd.hpp"

namespace base {

std::expected<std::optional<mode_t>, PrivateDirProblem> check_private_dir(const std::filesystem::path& dir,
                                                                         OpenFolder open_folder) {
  struct stat info {};
  // `lstat` does not follow a final symlink, so a link to a folder is reported as `not_a_folder`.
  if (lstat(dir.c_str(), &info) != 0) return std::unexpected(PrivateDirProblem{PrivateDirFault::unreadable, errno});
  if (!S_ISDIR(info.st_mode)) return std::unexpected(PrivateDirProblem{PrivateDirFault::not_a_folder});
  const OwnedFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // Asked again through the descriptor, so that owner, mode and `fchmod` all concern the same
  // directory even if the path was replaced meanwhile.
  if (!fd || ::fstat(fd.get(), &info) != 0)
    return std::unexpected(PrivateDirProblem{PrivateDirFault::unreadable, errno});
  if (info.st_uid != geteuid()) return std::unexpected(PrivateDirProblem{PrivateDirFault::other_owner});
  // For example, 0750 & 077 leaves 050, so the group still has access.
  if ((info.st_mode & 077) == 0) return std::nullopt;
  if (open_folder == OpenFolder::make_private && ::fchmod(fd.get(), 0700) == 0) return info.st_mode & 07777;
  return std::unexpected(PrivateDirProblem{PrivateDirFault::open_to_others});
}

}  // namespace base
