#pragma once
// The studio's UDP socket for the Stage's sound: bound to a port the system
// picks, it sends the Stage a sealed hello every 500 ms (so the Stage learns
// where to send) and takes sound only from the Stage's IP address. Not for
// sharing: one thread uses an inlet.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/clock.hpp"
#include "base/owned_fd.hpp"
#include "show_link/media/ask.hpp"
#include "show_link/media/datagram.hpp"
#include "show_link/media/inbox.hpp"
#include "show_link/net/address.hpp"

namespace show_link::media {

struct BufferSizes {
  std::uint64_t send = 0;
  std::uint64_t receive = 0;
};

// Asks for 4 MiB send and receive buffers (refusals ignored) and reads both
// sizes back, 65536 for one that cannot be read. Linux caps what it gives
// and reports it doubled.
BufferSizes widen(int fd);

class Inlet {
 public:
  static constexpr std::chrono::milliseconds kHelloEvery{500};

  using DrawKey = std::function<std::expected<MediaKey, std::error_code>()>;

  // A socket on the unspecified address of `peer`'s family, any port,
  // non-blocking, with a fresh key. Fails with the socket's error, or with a
  // text beginning "os random source" when no random key can be drawn: no
  // stream is ever sealed with a key that is not random.
  static std::expected<Inlet, std::string> open(const net::Address& peer,
                                                std::shared_ptr<base::Clock> clock = base::system_clock(),
                                                const DrawKey& draw_key = MediaKey::random);

  // The request for the Stage's sound with this inlet's key, port and buffer.
  MediaAsk ask(bool audio, bool video) const;

  // Sends the hello when due, then waits at most `timeout` (whole
  // milliseconds, at least 1) for one datagram from the peer's IP address.
  // A message when one is complete.
  std::optional<Message> recv(std::chrono::nanoseconds timeout);

  // The next hello goes `delay` from now.
  void hello_in(std::chrono::milliseconds delay) { next_hello_ = clock_->now() + delay; }

  const Inbox& inbox() const { return inbox_; }
  std::uint64_t receive_errors() const { return receive_errors_; }
  std::optional<std::error_code> last_error() const { return last_error_; }
  std::uint64_t foreign() const { return foreign_; }

 private:
  Inlet(base::OwnedFd socket, const net::Address& peer, const MediaKey& key, std::uint64_t rcvbuf,
        std::shared_ptr<base::Clock> clock);
  void send_hello();
  bool from_peer(const sockaddr_storage& sender) const;

  base::OwnedFd socket_;
  net::Address peer_;
  MediaKey key_;
  Inbox inbox_;
  Outbox outbox_;
  std::shared_ptr<base::Clock> clock_;
  base::Clock::Instant next_hello_;
  std::array<std::uint8_t, kDatagramMax + 1> buffer_{};  // one byte more, to see an oversized datagram
  std::uint64_t rcvbuf_ = 0;
  std::uint64_t receive_errors_ = 0;
  std::optional<std::error_code> last_error_;
  std::uint64_t foreign_ = 0;
};

}  // namespace show_link::media
