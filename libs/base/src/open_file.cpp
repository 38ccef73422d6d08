/*
 * Opens files for reading and accepts only regular ones. Both ways in open without blocking, then
 * pass the descriptor to `regular`, which checks the file type and turns blocking reads back on.
 */
#include "base/open_file.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace base {
namespace {

// `O_NONBLOCK` keeps the open of a FIFO with no writer from hanging before its type can be
// checked.
constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

std::unexpected<OpenFailure> open_failure(int error) {
  return std::unexpected(OpenFailure{error, std::generic_category().message(error)});
}

// A regular file, reading blocking again; refused otherwise.
std::expected<OwnedFd, OpenFailure> regular(OwnedFd file) {
  struct stat info{};
  if (::fstat(file.get(), &info) != 0) return open_failure(errno);
  // Error 0 marks a refusal that no system call reported.
  if (!S_ISREG(info.st_mode)) return std::unexpected(OpenFailure{0, "not a regular file"});
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return open_failure(errno);
  return file;
}

}  // namespace

std::expected<OwnedFd, OpenFailure> open_regular(const std::filesystem::path& path) {
  OwnedFd file(::open(path.c_str(), kFlags));
  if (!file) return open_failure(errno);
  return regular(std::move(file));
}

std::expected<OwnedFd, OpenFailure> open_regular_beneath(int dir_fd, const std::filesystem::path& relative) {
  open_how how{};
  how.flags = kFlags;
  // Resolution fails if "..", an absolute path or a symlink would lead outside `dir_fd`.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = 0;
  do {
    fd = ::syscall(SYS_openat2, dir_fd, relative.c_str(), &how, sizeof how);
  } while (fd < 0 && (errno == EAGAIN || errno == EINTR));
  // `openat2` reports EAGAIN when a rename or mount during the lookup leaves it unsure that ".."
  // stayed beneath, so only other errors end here.
  if (fd < 0) return open_failure(errno);
  return regular(OwnedFd(static_cast<int>(fd)));
}

}  // namespace base
