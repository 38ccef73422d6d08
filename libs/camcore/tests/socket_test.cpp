/*
 * Checks where the camera folder is, who may use it, and how packets and descriptors travel over
 * its socket. The folder tests build real files and links in a temporary folder; the packet tests
 * use a connected socket pair within one process, so a send is followed directly by the matching
 * receive. Refusals are mostly compared by their full text, which ties these tests to the wording
 * of the errors.
 */
#include "camcore/socket.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "camcore/surface.hpp"
#include "test_support/camera_folder.hpp"

namespace camcore {
namespace {

// GoogleTest constructs a new fixture for each test, so folder_ is set up anew each time and
// released when the test ends.
class TempDir : public ::testing::Test {
 protected:
  test_support::CameraFolder folder_;
};

// Sets a variable, or unsets it when value is null, and puts the previous state back at the end of
// the scope. The environment belongs to the whole process, so guards must not overlap with threads
// that read it.
struct EnvGuard {
  std::string name;
  std::optional<std::string> old;
  EnvGuard(std::string n, const char* value) : name(std::move(n)) {
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid afterwards.
    if (const char* v = std::getenv(name.c_str())) old = v;
    value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
  }
  ~EnvGuard() { old ? setenv(name.c_str(), old->c_str(), 1) : unsetenv(name.c_str()); }
};

TEST(CameraDir, OverrideThenRuntimeThenTmp) {
  {
    EnvGuard over(kCameraDirEnv, "/x/cam");
    EnvGuard runtime("XDG_RUNTIME_DIR", "/run/user/7");
    EXPECT_EQ(camera_dir(), "/x/cam");
  }
  {
    EnvGuard over(kCameraDirEnv, nullptr);
    EnvGuard runtime("XDG_RUNTIME_DIR", "/run/user/7");
    EXPECT_EQ(camera_dir(), "/run/user/7/zarnell-camera");
  }
  {
    // A relative runtime folder is ignored, as for every other user folder.
    EnvGuard over(kCameraDirEnv, nullptr);
    EnvGuard runtime("XDG_RUNTIME_DIR", "run/user/7");
    EXPECT_EQ(camera_dir(), "/tmp/zarnell-camera-" + std::to_string(getuid()));
  }
  EnvGuard over(kCameraDirEnv, nullptr);
  EnvGuard runtime("XDG_RUNTIME_DIR", nullptr);
  EXPECT_EQ(camera_dir(), "/tmp/zarnell-camera-" + std::to_string(getuid()));
}

TEST_F(TempDir, PrivateFolderCreatedAndChecked) {
  const auto fresh = folder_.path() / "camera";
  EXPECT_FALSE(check_private_dir(fresh, false));
  ASSERT_TRUE(check_private_dir(fresh, true));
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700U);

  const auto open_to_all = folder_.path() / "open";
  ASSERT_EQ(mkdir(open_to_all.c_str(), 0700), 0);
  // chmod is not subject to the umask, so the mode is exactly 0755 here. Passing true below allows
  // creating a folder, not repairing the mode of an existing one.
  ASSERT_EQ(chmod(open_to_all.c_str(), 0755), 0);
  EXPECT_EQ(check_private_dir(open_to_all, true).error(), open_to_all.string() + " is open to other users (it must be 0700)");

  const auto link = folder_.path() / "link";
  // The link's target passed the check above, so the refusal is about the link itself: it is not
  // followed.
  std::filesystem::create_directory_symlink(fresh, link);
  EXPECT_EQ(check_private_dir(link, true).error(), link.string() + " is not a folder");
}

TEST_F(TempDir, PrivateFolderOfAnotherUserRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  const auto theirs = folder_.path() / "theirs";
  // Mode 0700 satisfies the permission check and leaves the owner as the only reason to refuse.
  ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  EXPECT_EQ(check_private_dir(theirs, true).error(), theirs.string() + " belongs to another user");
}

// SOCK_SEQPACKET keeps message boundaries, so one send is one receive. Each returned socket owns
// its descriptor.
std::pair<PacketSocket, PacketSocket> pair_of_sockets() {
  int fds[2];
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
  // function that returns one.
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
  return {PacketSocket(base::OwnedFd(fds[0])), PacketSocket(base::OwnedFd(fds[1]))};
}

TEST(PacketSocket, BufferCarriesItsDescriptor) {
  auto [a, b] = pair_of_sockets();
  auto surface = SharedSurface::create(2, 2);
  ASSERT_TRUE(surface);
  (*surface)->data()[0] = 9;
  ASSERT_TRUE(a.send(wire::Buffer{1, 2, 2, 64, kPixelBGRA}, (*surface)->fd()));
  auto packet = b.receive();
  ASSERT_TRUE(packet) << packet.error().text;
  ASSERT_TRUE(packet->fd);
  auto imported = SharedSurface::import(std::move(packet->fd), 2, 2, 64, kPixelBGRA, false);
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ((*imported)->data()[0], 9);
  // With the queue empty, receive reports wouldBlock instead of waiting.
  EXPECT_EQ(b.receive().error().status, ReceiveStatus::wouldBlock);
}

TEST(PacketSocket, DescriptorsWhereNoneBelongAreMalformed) {
  auto [a, b] = pair_of_sockets();
  ASSERT_TRUE(a.send(wire::Frame{1, 0}, STDERR_FILENO));
  auto extra = b.receive();
  ASSERT_FALSE(extra);
  EXPECT_EQ(extra.error().status, ReceiveStatus::malformed);
  EXPECT_EQ(extra.error().text, "message carries 1 descriptors, expected 0");

  // This packet is judged on its own, which also shows that the refused one before it was taken
  // off the queue.
  ASSERT_TRUE(a.send(wire::Buffer{1, 2, 2, 64, kPixelBGRA}));
  EXPECT_EQ(b.receive().error().text, "message carries 0 descriptors, expected 1");
}

TEST(PacketSocket, GarbageAndOversizedPacketsAreMalformed) {
  auto [a, b] = pair_of_sockets();
  const std::vector<char> big(500, 'x');
  ASSERT_EQ(::send(a.fd(), big.data(), big.size(), 0), 500);
  EXPECT_EQ(b.receive().error().status, ReceiveStatus::malformed);
  // The length is given by hand because the text contains zero bytes; strlen would stop at 3.
  ASSERT_EQ(::send(a.fd(), "abc\0\0\0\0\0", 8, 0), 8);
  EXPECT_EQ(b.receive().error().status, ReceiveStatus::malformed);
}

TEST(PacketSocket, PeerGoneIsClosedAndSendDoesNotRaiseSigpipe) {
  auto [a, b] = pair_of_sockets();
  { PacketSocket gone = std::move(b); }
  EXPECT_EQ(a.receive().error().status, ReceiveStatus::closed);
  EXPECT_FALSE(a.send(wire::Query{}));  // would kill the test with SIGPIPE without MSG_NOSIGNAL
  EXPECT_EQ(a.peer_uid(), getuid());
}

TEST_F(TempDir, ListenReplacesStaleSocketButNotALiveOne) {
  const auto path = socket_path(folder_.path());
  {
    auto first = listen_at(path);
    ASSERT_TRUE(first) << first.error();
    // The first listener is still open here, so the path must not be taken from it.
    auto second = listen_at(path);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "another lensport already serves " + path.string());
  }
  // The first listener is gone; its socket file stays behind and is replaced.
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(listen_at(path));

  const auto plain = folder_.path() / "plain";
  std::ofstream(plain) << "x";
  EXPECT_EQ(listen_at(plain).error(), plain.string() + " exists and is not a socket");
}

}  // namespace
}  // namespace camcore
