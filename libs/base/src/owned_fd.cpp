/*
 * Replaces an owned descriptor, closing the old one unless the new number is the same.
 */
#include "base/owned_fd.hpp"

#include <unistd.h>

namespace base {

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

void OwnedFd::reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

}  // namespace base
