/*
 * Wraps POSIX stream sockets so that failures come back as error codes instead of errno. A
 * connection is opened non-blocking to bound the wait, then switched to blocking, after which the
 * read and write time-outs govern how long a call may take. Reads and writes may be partial and
 * can fail with EINTR; neither is retried at this level.
 */
#include "show_link/net/socket.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace show_link::net {
namespace {

// Reads errno, so it must run straight after the failed call, before another call can overwrite
// it.
std::error_code last_error() { return {errno, std::system_category()}; }

std::expected<void, std::error_code> checked(int result) {
  if (result < 0) return std::unexpected(last_error());
  return {};
}

std::expected<void, std::error_code> set_timeout(int fd, int option, std::optional<std::chrono::milliseconds> timeout) {
  timeval value{};  // zero: no time-out
  if (timeout) {
    // A zero timeval would switch the time-out off, so zero or negative requests are raised to 1
    // ms. 1500 ms becomes 1 s and 500000 us.
    const auto ms = std::max<std::chrono::milliseconds::rep>(timeout->count(), 1);
    value.tv_sec = static_cast<time_t>(ms / 1000);
    value.tv_usec = static_cast<suseconds_t>(ms % 1000 * 1000);
  }
  return checked(::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value));
}

// Waits for a non-blocking connect to finish; its outcome is the socket's error.
std::expected<void, std::error_code> finish_connect(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd waiting{fd, POLLOUT, 0};
  for (;;) {
    // Worked out afresh on each pass, so signals that interrupt poll don't stretch the total wait.
    // Rounding down means that less than 1 ms left counts as timed out.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::unexpected(std::make_error_code(std::errc::timed_out));
    const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return std::unexpected(last_error());
    if (ready > 0) break;
  }
  // Poll returning only says that the attempt has ended, well or badly. SO_ERROR tells which: a
  // refused connection shows up here, not in poll's result.
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return std::unexpected(last_error());
  if (error != 0) return std::unexpected(std::error_code(error, std::system_category()));
  return {};
}

}  // namespace

std::expected<Socket, std::error_code> Socket::connect(const Address& address, std::chrono::milliseconds timeout) {
  // Non-blocking from the start, because a blocking connect would wait for as long as the system
  // likes, whatever `timeout` says. On every early return below, `socket` goes out of scope with
  // its descriptor.
  Socket socket(::socket(address.family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.valid()) return std::unexpected(last_error());
  if (::connect(socket.fd_.get(), address.sockaddr_ptr(), address.length()) < 0) {
    // EINPROGRESS is the normal answer of a non-blocking connect. If connect succeeds at once, the
    // wait is skipped.
    if (errno != EINPROGRESS) return std::unexpected(last_error());
    if (auto done = finish_connect(socket.fd_.get(), timeout); !done) return std::unexpected(done.error());
  }
  // Back to blocking mode, keeping the other flags. Left non-blocking, reads without data would
  // fail with EAGAIN at once instead of waiting for the read time-out.
  const int flags = ::fcntl(socket.fd_.get(), F_GETFL);
  if (flags < 0 || ::fcntl(socket.fd_.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) return std::unexpected(last_error());
  return socket;
}

std::expected<std::pair<Socket, Socket>, std::error_code> Socket::pair() {
  int fds[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) < 0) return std::unexpected(last_error());
  return std::pair<Socket, Socket>(Socket(fds[0]), Socket(fds[1]));
}

std::expected<std::size_t, std::error_code> Socket::read_some(std::span<std::uint8_t> out) {
  // Zero for a non-empty `out` means that the peer has closed its sending side; it is passed on as
  // a success, and the caller must check for it.
  const ssize_t n = ::recv(fd_.get(), out.data(), out.size(), 0);
  if (n < 0) return std::unexpected(last_error());
  return static_cast<std::size_t>(n);
}

std::expected<std::size_t, std::error_code> Socket::write_some(std::span<const std::uint8_t> bytes) {
  // With MSG_NOSIGNAL, writing to a closed connection returns EPIPE; without it, SIGPIPE would by
  // default end the process.
  const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
  if (n < 0) return std::unexpected(last_error());
  return static_cast<std::size_t>(n);
}

std::expected<void, std::error_code> Socket::set_read_timeout(std::optional<std::chrono::milliseconds> timeout) {
  return set_timeout(fd_.get(), SO_RCVTIMEO, timeout);
}

std::expected<void, std::error_code> Socket::set_write_timeout(std::optional<std::chrono::milliseconds> timeout) {
  return set_timeout(fd_.get(), SO_SNDTIMEO, timeout);
}

std::expected<void, std::error_code> Socket::set_no_delay(bool on) {
  const int value = on ? 1 : 0;
  return checked(::setsockopt(fd_.get(), IPPROTO_TCP, TCP_NODELAY, &value, sizeof value));
}

std::expected<Socket, std::error_code> Socket::duplicate() const {
  // The new descriptor refers to the same open socket, so time-outs set through one apply to both,
  // and a shutdown through either ends both.
  const int fd = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(last_error());
  return Socket(fd);
}

void Socket::shutdown() {
  // Ends both directions but keeps the descriptor open, so its number can't be reused while
  // another thread is still blocked on it; that thread's read returns.
  if (fd_) ::shutdown(fd_.get(), SHUT_RDWR);
}

}  // namespace show_link::net
