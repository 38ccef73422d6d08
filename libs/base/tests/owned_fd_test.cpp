/*
 * Follows descriptors through moves, assignment, release and reset, and asks the kernel after each
 * stage whether the number is still open.
 */
#include "base/owned_fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace base {
namespace {

// F_GETFD fails on a closed number and changes nothing on an open one.
bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

int fresh_fd() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(OwnedFd, ClosesWhatItHoldsExactlyOnce) {
  const int first = fresh_fd();
  {
    OwnedFd owner(first);
    OwnedFd moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(moved.get(), first);
    OwnedFd assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(is_open(first));
  }
  // Checked before the next open, because the kernel hands out the lowest free number and could
  // reuse this one.
  EXPECT_FALSE(is_open(first));

  const int replaced = fresh_fd(), kept = fresh_fd();
  OwnedFd owner(replaced);
  owner = OwnedFd(kept);
  EXPECT_FALSE(is_open(replaced)) << "assigning closes the old descriptor";
  const int released = owner.release();
  EXPECT_FALSE(owner);
  owner.reset();
  EXPECT_TRUE(is_open(released)) << "a released descriptor belongs to the caller";
  ::close(released);
}

}  // namespace
}  // namespace base
