/*
 * Carries messages, and at times one file descriptor with them, over local sequenced-packet
 * sockets, where one send is one packet. A client connects under a Deadline that also ends on a
 * stop request, then sends and receives without blocking, using wait_readable to sleep between
 * packets. The serving side claims its path with listen_at, which first probes whether an earlier
 * listener still answers there. Failures come back as text or a status, and descriptors sit in
 * owning wrappers, so an early return closes them.
 */
#include "camcore/socket.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>

#include "base/private_dir.hpp"
#include "base/user_dirs.hpp"
#include "errno_text.hpp"

namespace camcore {
namespace {

using namespace std::chrono_literals;

// How often a wait looks at its stop token.
constexpr auto kStopCheck = 50ms;
// How long `listen_at` gives an earlier daemon to take its probe.
constexpr auto kProbeTimeout = 1s;

// The path must leave room for its terminating zero, which is copied along with it. A path that
// fills sun_path exactly is therefore refused rather than cut short.
std::expected<sockaddr_un, std::string> address_of(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(addr.sun_path)) return std::unexpected("socket path too long: " + text);
  std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
  return addr;
}

// Connects `fd` to `addr` within the deadline; 0 or the errno of the failure.
// A blocking connect to a listener whose backlog is full waits for room;
// SO_SNDTIMEO bounds each wait, so the loop ends with the deadline.
int connect_within(int fd, const sockaddr_un& addr, const Deadline& deadline) {
  int error = 0;
  while (true) {
    // A zero SO_SNDTIMEO means no limit at all, so a step of 0 is raised to 1 ms. This also gives
    // a deadline that has already passed one short attempt.
    const auto step = std::max(deadline.step(), std::chrono::milliseconds(1));
    // Splits milliseconds into seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    const timeval limit{static_cast<time_t>(step.count() / 1000), static_cast<suseconds_t>(step.count() % 1000 * 1000)};
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) return errno;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
    error = errno;
    // EAGAIN means this step ran out with the backlog still full, so it is tried again until the
    // deadline. Errors such as ECONNREFUSED end the loop at once.
    if ((error != EAGAIN && error != EINTR) || deadline.passed()) return error;
  }
  // The limit was meant for connecting only; zero takes it off the socket again.
  const timeval none{};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
  return 0;
}

}  // namespace

Deadline::Deadline(std::chrono::milliseconds timeout, std::stop_token stop)
    : end_(std::chrono::steady_clock::now() + timeout), stop_(std::move(stop)) {}

bool Deadline::passed() const { return stop_.stop_requested() || std::chrono::steady_clock::now() >= end_; }

// How long one wait may last before the deadline has to be looked at again. With 400 ms left the
// step is 50 ms if a stop can be requested, and the full 400 ms if not. Rounding up turns a
// remaining 0.3 ms into 1 ms, so a caller does not spin on zero-length waits just before the end.
std::chrono::milliseconds Deadline::step() const {
  if (stop_.stop_requested()) return std::chrono::milliseconds(0);
  auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
  left = std::max(left, std::chrono::milliseconds(0));
  return stop_.stop_possible() ? std::min(left, std::chrono::milliseconds(kStopCheck)) : left;
}

std::filesystem::path camera_dir() {
  // An empty variable counts as unset.
  if (const char* dir = std::getenv(kCameraDirEnv); dir && *dir) return dir;
  return base::runtime_folder("zarnell-camera");
}

// Creates only the last folder of the path. One that already exists is no error here, because the
// check that follows judges owner and mode either way.
std::expected<void, std::string> check_private_dir(const std::filesystem::path& dir, bool create) {
  if (create && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno_text("mkdir " + dir.string()));
  auto checked = base::check_private_dir(dir, base::OpenFolder::refuse);
  if (checked) return {};
  switch (checked.error().fault) {
    case base::PrivateDirFault::unreadable:
      // Puts the stored error back into errno, from which the text is built.
      errno = checked.error().error;
      return std::unexpected(errno_text("stat " + dir.string()));
    case base::PrivateDirFault::not_a_folder: return std::unexpected(dir.string() + " is not a folder");
    case base::PrivateDirFault::other_owner: return std::unexpected(dir.string() + " belongs to another user");
    case base::PrivateDirFault::open_to_others:
      return std::unexpected(dir.string() + " is open to other users (it must be 0700)");
  }
  return {};
}

std::expected<PacketSocket, std::string> PacketSocket::connect(const std::filesystem::path& path,
                                                               const Deadline& deadline) {
  auto addr = address_of(path);
  if (!addr) return std::unexpected(addr.error());
  base::OwnedFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(errno_text("socket"));
  if (const int error = connect_within(fd.get(), *addr, deadline); error != 0) {
    // Closing or other calls may have changed errno since the failure, so the returned value is
    // put back before the text is made.
    errno = error;
    return std::unexpected(errno_text("connect " + path.string()));
  }
  return PacketSocket(std::move(fd));
}

// Sends one message as one packet and never waits: a full socket gives the error "would block". A
// negative `fd` means no descriptor. The kernel gives the receiver its own duplicate, so the
// caller still owns `fd` afterwards.
std::expected<void, std::string> PacketSocket::send(const wire::Message& message, int fd) const {
  auto bytes = wire::encode(message);
  iovec iov{bytes.data(), bytes.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  // Aligned for cmsghdr because the header is written straight into this array.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    cmsghdr* cmsg = CMSG_FIRSTHDR(&msg);
    cmsg->cmsg_level = SOL_SOCKET;
    cmsg->cmsg_type = SCM_RIGHTS;
    cmsg->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(cmsg), &fd, sizeof(int));
  }
  while (true) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error; without it SIGPIPE could end the
    // process.
    if (sendmsg(fd_.get(), &msg, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) return {};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::unexpected(std::string("would block"));
    return std::unexpected(errno_text("send"));
  }
}

// Takes one packet without waiting. An empty queue gives wouldBlock, a lost peer closed, and a
// packet that breaks the rules malformed. Descriptors are put under ownership before the content
// is looked at, so that a rejected packet cannot leak them.
std::expected<Packet, ReceiveError> PacketSocket::receive() const {
  std::uint8_t buffer[wire::kMaxMessage + 1];
  iovec iov{buffer, sizeof(buffer)};
  // Room for a few descriptors, so that extra ones arrive (and are closed)
  // instead of being silently dropped by the kernel.
  alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof(control);
  ssize_t got = 0;
  do {
    got = recvmsg(fd_.get(), &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::unexpected(ReceiveError{ReceiveStatus::wouldBlock, {}});
    return std::unexpected(ReceiveError{ReceiveStatus::closed, errno_text("receive")});
  }
  // A read of zero bytes is how the end of the connection shows. An empty packet would look the
  // same.
  if (got == 0) return std::unexpected(ReceiveError{ReceiveStatus::closed, "peer closed the connection"});

  std::vector<base::OwnedFd> fds;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    // cmsg_len includes the header. Two descriptors leave 8 bytes after subtracting it, and 8 / 4
    // gives 2.
    const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
      fds.emplace_back(fd);
    }
  }
  auto malformed = [](std::string text) { return std::unexpected(ReceiveError{ReceiveStatus::malformed, std::move(text)}); };
  if (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) return malformed("message too large");
  auto message = wire::decode(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
  if (!message) return malformed(message.error());
  // A Buffer message must bring exactly one descriptor and other messages none.
  const bool wants_fd = std::holds_alternative<wire::Buffer>(*message);
  if (fds.size() != (wants_fd ? 1U : 0U))
    return malformed(fmt::format("message carries {} descriptors, expected {}", fds.size(), wants_fd ? 1 : 0));
  Packet packet{std::move(*message), {}};
  if (wants_fd) packet.fd = std::move(fds.front());
  return packet;
}

// True also when the peer hung up, since poll reports that as an event; the next receive then
// returns closed. An interrupted poll starts over with the full timeout.
bool PacketSocket::wait_readable(std::chrono::milliseconds timeout) const {
  pollfd p{fd_.get(), POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&p, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

std::optional<uid_t> PacketSocket::peer_uid() const {
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (getsockopt(fd_.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::nullopt;
  return cred.uid;
}

// Ends both directions but keeps the descriptor open, so its number cannot be reused while another
// thread still waits on it.
void PacketSocket::shutdown() const { ::shutdown(fd_.get(), SHUT_RDWR); }

bool someone_listens(const std::filesystem::path& path, const Deadline& deadline) {
  auto addr = address_of(path);
  base::OwnedFd probe(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!addr || !probe) return false;
  const int error = connect_within(probe.get(), *addr, deadline);
  // EAGAIN means the backlog stayed full for the whole probe: a listener exists but is too busy to
  // accept. It counts as present, so its socket is not taken away.
  return error == 0 || error == EAGAIN;
}

// Binds a listening socket to `path`. A socket file outlives the process that bound it and makes a
// new bind fail, so a leftover is removed, but only after the probe found nobody behind it.
std::expected<base::OwnedFd, std::string> listen_at(const std::filesystem::path& path) {
  auto addr = address_of(path);
  if (!addr) return std::unexpected(addr.error());
  struct stat st {};
  // lstat does not follow a symbolic link, so a link at this path is refused as not being a
  // socket.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return std::unexpected(path.string() + " exists and is not a socket");
    if (someone_listens(path, Deadline(kProbeTimeout)))
      return std::unexpected("another lensport already serves " + path.string());
    unlink(path.c_str());
  }
  // Non-blocking, so accept returns at once when no client is waiting.
  base::OwnedFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return std::unexpected(errno_text("socket"));
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr)) != 0)
    return std::unexpected(errno_text("bind " + path.string()));
  // Runs between bind and listen: a bound socket refuses connections until it listens, so no
  // client can arrive before this call.
  chmod(path.c_str(), 0600);
  if (::listen(fd.get(), 16) != 0) return std::unexpected(errno_text("listen"));
  return fd;
}

}  // namespace camcore
