/*
 * Receives media from one peer over a UDP socket and sends it regular hellos. open binds the
 * socket and draws the key, ask reports the key, port and buffer size, and recv does the running
 * work: it sends a hello when one is due, waits for a datagram, checks the sender's address and
 * passes the bytes to the inbox. Hellos go out from recv, so the owner has to keep calling it even
 * when no media arrives.
 */
#include "show_link/media/inlet.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace show_link::media {
namespace {

constexpr int kWantedBuffer = 4'194'304;
constexpr std::uint64_t kUnreadBuffer = 65'536;
constexpr std::int64_t kLongestWaitMs = std::numeric_limits<int>::max();

// Reads errno, so it must be called right after the call that failed.
std::string system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::uint64_t read_size(int fd, int option) {
  int size = 0;
  socklen_t length = sizeof size;
  // A size that cannot be read is reported as 65536 instead of failing the caller.
  if (::getsockopt(fd, SOL_SOCKET, option, &size, &length) != 0 || size < 0) return kUnreadBuffer;
  return static_cast<std::uint64_t>(size);
}

std::uint16_t local_port(int fd) {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return net::Address::from_sockaddr(reinterpret_cast<const sockaddr*>(&local), length).port();
}

int wait_ms(std::chrono::nanoseconds timeout) {
  // The cast drops fractions, so 500 microseconds become 0 and are raised to 1. Zero would make
  // poll return at once, and a negative value would make it wait for ever.
  const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
  return static_cast<int>(std::clamp<std::int64_t>(ms, 1, kLongestWaitMs));
}

}  // namespace

// The system may grant a size other than the one asked for, so the sizes are read back and a
// refused request is ignored.
BufferSizes widen(int fd) {
  for (const int option : {SO_SNDBUF, SO_RCVBUF})
    (void)::setsockopt(fd, SOL_SOCKET, option, &kWantedBuffer, sizeof kWantedBuffer);
  return {.send = read_size(fd, SO_SNDBUF), .receive = read_size(fd, SO_RCVBUF)};
}

std::expected<Inlet, std::string> Inlet::open(const net::Address& peer, std::shared_ptr<base::Clock> clock,
                                              const DrawKey& draw_key) {
  sockaddr_storage any{};
  socklen_t length = 0;
  // The socket takes the peer's family, since it has to send to that address. The port stays zero
  // in both branches, so bind picks a free one, which ask looks up later.
  if (peer.family() == AF_INET6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&any);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_any;
    length = sizeof(sockaddr_in6);
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&any);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_ANY);
    length = sizeof(sockaddr_in);
  }
  base::OwnedFd socket(::socket(any.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket) return std::unexpected(system_error("socket"));
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&any), length) != 0)
    return std::unexpected(system_error("bind"));
  // The existing flags are read first because F_SETFL replaces the whole set.
  const int flags = ::fcntl(socket.get(), F_GETFL);
  if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0)
    return std::unexpected(system_error("non-blocking"));
  const BufferSizes sizes = widen(socket.get());
  auto key = draw_key();
  if (!key) return std::unexpected("os random source: " + key.error().message());
  return Inlet(std::move(socket), peer, *key, sizes.receive, std::move(clock));
}

// next_hello_ starts at the current time, so the first recv sends a hello straight away. It reads
// clock_ because the parameter has been moved from, so clock_ must stay declared before
// next_hello_.
Inlet::Inlet(base::OwnedFd socket, const net::Address& peer, const MediaKey& key, std::uint64_t rcvbuf,
             std::shared_ptr<base::Clock> clock)
    : socket_(std::move(socket)),
      peer_(peer),
      key_(key),
      inbox_(key),
      outbox_(key, 0),
      clock_(std::move(clock)),
      next_hello_(clock_->now()),
      rcvbuf_(rcvbuf) {}

// The port is 0 if it cannot be read, and a buffer size beyond 32 bits is capped at the largest
// value that fits.
MediaAsk Inlet::ask(bool audio, bool video) const {
  return MediaAsk{.key = key_,
                  .port = local_port(socket_.get()),
                  .audio = audio,
                  .video = video,
                  .rcvbuf = static_cast<std::uint32_t>(std::min<std::uint64_t>(rcvbuf_, 4'294'967'295U))};
}

void Inlet::send_hello() {
  const auto hello = outbox_.next();
  if (!hello) return;
  // A hello that cannot go is dropped: the next one comes on its schedule.
  (void)::sendto(socket_.get(), hello->data(), hello->size(), MSG_NOSIGNAL, peer_.sockaddr_ptr(), peer_.length());
}

// Compares family and address but not the port, so the peer may send from a different port than
// the one hellos go to.
bool Inlet::from_peer(const sockaddr_storage& sender) const {
  if (sender.ss_family != peer_.family()) return false;
  if (sender.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&sender);
    const auto* b = reinterpret_cast<const sockaddr_in*>(peer_.sockaddr_ptr());
    return a->sin_addr.s_addr == b->sin_addr.s_addr;
  }
  if (sender.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&sender);
    const auto* b = reinterpret_cast<const sockaddr_in6*>(peer_.sockaddr_ptr());
    return std::memcmp(&a->sin6_addr, &b->sin6_addr, sizeof a->sin6_addr) == 0;
  }
  return false;
}

// Handles at most one datagram per call. An empty result can mean a timeout, an error, a refused
// datagram or a fragment of an unfinished message, so callers should simply call again.
std::optional<Message> Inlet::recv(std::chrono::nanoseconds timeout) {
  const auto now = clock_->now();
  if (now >= next_hello_) {
    // Counted from now and not from the missed time, so a long pause is followed by one hello
    // instead of a burst.
    next_hello_ = now + kHelloEvery;
    send_hello();
  }
  pollfd readable{.fd = socket_.get(), .events = POLLIN, .revents = 0};
  // Timeouts and poll errors, such as an interrupting signal, end the call alike and are not
  // counted.
  if (::poll(&readable, 1, wait_ms(timeout)) <= 0) return std::nullopt;
  sockaddr_storage sender{};
  socklen_t sender_length = sizeof sender;
  const ssize_t got = ::recvfrom(socket_.get(), buffer_.data(), buffer_.size(), 0,
                                 reinterpret_cast<sockaddr*>(&sender), &sender_length);
  if (got < 0) {
    // Readiness can vanish between poll and the read; the non-blocking socket then reports EAGAIN,
    // which is no real error.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ETIMEDOUT) {
      ++receive_errors_;
      last_error_ = std::error_code(errno, std::generic_category());
    }
    return std::nullopt;
  }
  // Tested before the inbox sees the bytes, so strangers' datagrams do not raise its bad counters.
  if (!from_peer(sender)) {
    ++foreign_;
    return std::nullopt;
  }
  return inbox_.push(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(got)));
}

}  // namespace show_link::media
