/*
 * Sends messages over one end of a Unix socket pair, whose other end goes to a reader as a plain
 * descriptor. Each message is preceded by its length, and the writing is done by a loop that never
 * blocks in sendmsg but waits in poll up to a deadline. A failed write or a hang-up seen by the
 * open check closes the socket for good, and from then on both open and send answer false.
 */
#include "shell/message_stream.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>
#include <limits>

namespace shell {

std::optional<std::pair<MessageStream, base::OwnedFd>> MessageStream::open_pair() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
  // Closing the reading end (WebKit drops the body when the page stops
  // reading) hangs up the writing end, which `open` sees.
  return std::pair{MessageStream(base::OwnedFd(ends[0])), base::OwnedFd(ends[1])};
}

bool MessageStream::open() {
  if (!socket_) return false;
  // No events are asked for, as poll reports hang-up and errors anyway; the zero timeout makes
  // this a check that does not wait.
  pollfd entry{socket_.get(), 0, 0};
  if (poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL))) socket_.reset();
  return static_cast<bool>(socket_);
}

bool MessageStream::send(std::span<const std::uint8_t> message, std::chrono::milliseconds wait) {
  if (!socket_ || message.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  std::array<std::uint8_t, 4> header{};
  // Little-endian: a message of 300 bytes gets the header 2C 01 00 00.
  for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<std::uint8_t>(message.size() >> (8 * i));
  if (write_all(header, message, std::chrono::steady_clock::now() + wait)) return true;
  // Part of the message may already be out, so the reader could not tell where a next one begins.
  // The stream ends here instead.
  socket_.reset();
  return false;
}

bool MessageStream::write_all(std::span<const std::uint8_t> header, std::span<const std::uint8_t> body,
                              std::chrono::steady_clock::time_point deadline) {
  std::size_t sent = 0;
  const std::size_t total = header.size() + body.size();
  while (sent < total) {
    std::array<iovec, 2> parts{};
    std::size_t count = 0;
    if (sent < header.size())
      parts[count++] = {const_cast<std::uint8_t*>(header.data()) + sent, header.size() - sent};
    // A write may stop anywhere. With the 4-byte header and sent at 6, the header is left out and
    // the body goes on from its byte 2.
    const std::size_t into_body = sent > header.size() ? sent - header.size() : 0;
    if (into_body < body.size()) parts[count++] = {const_cast<std::uint8_t*>(body.data()) + into_body, body.size() - into_body};
    msghdr out{};
    out.msg_iov = parts.data();
    out.msg_iovlen = count;
    // No signal when the page has gone: the send fails with EPIPE instead.
    const ssize_t wrote = sendmsg(socket_.get(), &out, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (wrote > 0) {
      sent += static_cast<std::size_t>(wrote);
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{socket_.get(), POLLOUT, 0};
    // The time left was cut to whole milliseconds; adding one keeps poll from waking just before
    // the deadline.
    const int ready = poll(&entry, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL))) return false;
  }
  return true;
}

}  // namespace shell
