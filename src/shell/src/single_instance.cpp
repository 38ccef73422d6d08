/*
 * Lets one process per folder be the running instance and passes later starts on to it. An
 * exclusive file lock decides who runs; the holder listens on a Unix socket in the same folder. A
 * later start connects, sends its working folder and arguments, and waits for one byte as
 * acknowledgement. The running side reads one such message per accept_one call. On release the
 * socket goes first and the lock last.
 */
#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

#include <fmt/format.h>

namespace shell {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kMagic = "ZZI1";
// Limit for the strings of one message taken together, 1 MiB, enforced by decode.
constexpr std::size_t kMaxMessage = 1 << 20;
constexpr int kIoTimeoutMs = 1000;  // per read, for a peer that stalls

std::string errno_text(std::string_view what) { return fmt::format("{}: {}", what, std::strerror(errno)); }

std::expected<sockaddr_un, std::string> socket_address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as the field is refused too, which leaves room for the ending zero: with the
  // 108 bytes Linux has, 107 characters fit.
  if (path.native().size() >= sizeof address.sun_path)
    return std::unexpected(fmt::format("socket path too long: {}", path.string()));
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  return address;
}

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xff);
}

// Magic, number of strings, then each string after its length. The working folder counts as the
// first string, so two arguments give a count of 3, and decode relies on that order.
std::string encode(const Handover& handover) {
  std::string out(kMagic);
  put_u32(out, static_cast<std::uint32_t>(handover.args.size() + 1));
  put_u32(out, static_cast<std::uint32_t>(handover.cwd.size()));
  out += handover.cwd;
  for (const auto& arg : handover.args) {
    put_u32(out, static_cast<std::uint32_t>(arg.size()));
    out += arg;
  }
  return out;
}

// Reads exactly `size` bytes, waiting at most `timeout_ms` for each piece.
bool read_exact(int fd, char* data, std::size_t size, int timeout_ms = kIoTimeoutMs) {
  while (size > 0) {
    pollfd waiter{fd, POLLIN, 0};
    if (poll(&waiter, 1, timeout_ms) <= 0) return false;
    const ssize_t got = read(fd, data, size);
    // Zero means the peer closed before all bytes came, which is a failure here.
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // With MSG_NOSIGNAL a peer that has gone gives an error instead of a SIGPIPE that would end
    // the process.
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::optional<std::uint32_t> read_u32(int fd) {
  unsigned char bytes[4];
  if (!read_exact(fd, reinterpret_cast<char*>(bytes), 4)) return std::nullopt;
  // 2C 01 00 00 gives 300. The top byte is widened to unsigned first, as shifting an int by 24
  // could reach its sign bit.
  return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24);
}

std::optional<Handover> decode(int fd) {
  char magic[4];
  if (!read_exact(fd, magic, 4) || std::string_view(magic, 4) != kMagic) return std::nullopt;
  const auto count = read_u32(fd);
  // The first string is the working folder, and front() below needs it to exist.
  if (!count || *count == 0) return std::nullopt;
  std::size_t total = 0;
  std::vector<std::string> strings;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto size = read_u32(fd);
    // Checked before the string is allocated. As total never passes the limit, the subtraction
    // cannot wrap: after 1,000,000 bytes, 48,576 more are accepted and 48,577 are not.
    if (!size || *size > kMaxMessage - total) return std::nullopt;
    total += *size;
    std::string value(*size, '\0');
    if (!read_exact(fd, value.data(), value.size())) return std::nullopt;
    strings.push_back(std::move(value));
  }
  Handover handover;
  handover.cwd = std::move(strings.front());
  handover.args.assign(std::make_move_iterator(strings.begin() + 1), std::make_move_iterator(strings.end()));
  return handover;
}

// Sends our start to the running instance and waits for its acknowledgement.
bool hand_over(const sockaddr_un& address, const std::string& message, int timeout_ms) {
  const base::OwnedFd socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket_fd) return false;
  const int fd = socket_fd.get();
  bool done = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
              write_all(fd, message);
  char ack = 0;
  // A connect succeeds as soon as the kernel queues it, so just the byte 1, sent after the message
  // was decoded, proves that the other side took it.
  done = done && read_exact(fd, &ack, 1, timeout_ms) && ack == 1;
  return done;
}

}  // namespace

// Gives the instance if the lock was won, HandedOver if the running one acknowledged, or an error.
// Even with no patience, each side is tried once.
std::expected<std::variant<SingleInstance, SingleInstance::HandedOver>, std::string> SingleInstance::acquire(
    const fs::path& dir, const Handover& ours, std::chrono::milliseconds patience) {
  const fs::path lock_path = dir / "instance.lock";
  const fs::path socket_path = dir / "instance.sock";
  auto address = socket_address(socket_path);
  if (!address) return std::unexpected(address.error());

  // The kernel drops the lock when the descriptor closes, also when the process dies, so a lock
  // file left behind does not block the next start.
  base::OwnedFd lock_fd(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock_fd) return std::unexpected(errno_text("open " + lock_path.string()));

  const std::string message = encode(ours);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // The running instance may hold the lock a moment before its socket listens,
  // or may be ending: try both sides until one succeeds.
  while (true) {
    // Holding the lock means no other instance is using the socket path, which is what allows
    // removing it.
    if (flock(lock_fd.get(), LOCK_EX | LOCK_NB) == 0) {
      unlink(socket_path.c_str());  // left by an instance that died
      // Non-blocking, so accept_one returns at once when nobody is waiting.
      base::OwnedFd listen_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      if (!listen_fd || bind(listen_fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
          listen(listen_fd.get(), 8) != 0) {
        return std::unexpected(errno_text("listen on " + socket_path.string()));
      }
      return SingleInstance(std::move(lock_fd), std::move(listen_fd), socket_path);
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return std::unexpected(errno_text("lock " + lock_path.string()));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The wait for the acknowledgement follows the time left within bounds: 5 seconds left gives
    // 1000 ms, 3 ms left still gives 20.
    if (hand_over(*address, message, static_cast<int>(std::clamp<long>(left.count(), 20, kIoTimeoutMs)))) {
      return HandedOver{};
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::unexpected(std::string("another instance holds the lock but does not answer"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

SingleInstance::SingleInstance(base::OwnedFd lock_fd, base::OwnedFd listen_fd, fs::path socket_path)
    : lock_fd_(std::move(lock_fd)), listen_fd_(std::move(listen_fd)), socket_path_(std::move(socket_path)) {}

SingleInstance& SingleInstance::operator=(SingleInstance&& other) noexcept {
  if (this != &other) {
    // Our own socket and lock have to go before they are replaced, or the old socket path would
    // stay on disk.
    release();
    lock_fd_ = std::move(other.lock_fd_);
    listen_fd_ = std::move(other.listen_fd_);
    socket_path_ = std::move(other.socket_path_);
  }
  return *this;
}

SingleInstance::~SingleInstance() { release(); }

std::optional<Handover> SingleInstance::accept_one() {
  if (!listen_fd_) return std::nullopt;
  const base::OwnedFd accepted(accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!accepted) return std::nullopt;
  const int fd = accepted.get();
  std::optional<Handover> handover;
  ucred peer{};
  socklen_t size = sizeof peer;
  // The kernel supplies the peer's user id. Connections of other users are closed without reading
  // a byte from them.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid()) {
    handover = decode(fd);
    if (handover) write_all(fd, std::string_view("\x01", 1));
  }
  return handover;
}

// The path is removed while the lock is still held. The other way round, a new instance could
// already have bound its socket there and would lose it. Without a listening socket the path is
// left alone.
void SingleInstance::release() {
  if (listen_fd_) {
    listen_fd_.reset();
    unlink(socket_path_.c_str());
  }
  lock_fd_.reset();
}

}  // namespace shell
