#pragma once
// An owned, blocking, close-on-exec stream socket. Time-outs are the
// socket's own (SO_RCVTIMEO, SO_SNDTIMEO): a read or write that runs out
// fails with EAGAIN. Writes never raise SIGPIPE.
#include <chrono>
#include <expected>
#include <optional>
#include <system_error>
#include <utility>

#include "base/owned_fd.hpp"
#include "show_link/net/address.hpp"
#include "show_link/net/stream.hpp"

namespace show_link::net {

class Socket final : public Stream {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&&) noexcept = default;
  Socket& operator=(Socket&&) noexcept = default;
  ~Socket() override = default;

  // A TCP connection to `address`, given up after `timeout`.
  static std::expected<Socket, std::error_code> connect(const Address& address, std::chrono::milliseconds timeout);
  // Two connected ends of a local stream, for tests and in-process peers.
  static std::expected<std::pair<Socket, Socket>, std::error_code> pair();

  std::expected<std::size_t, std::error_code> read_some(std::span<std::uint8_t> out) override;
  std::expected<std::size_t, std::error_code> write_some(std::span<const std::uint8_t> bytes) override;

  // None waits for ever.
  std::expected<void, std::error_code> set_read_timeout(std::optional<std::chrono::milliseconds> timeout);
  std::expected<void, std::error_code> set_write_timeout(std::optional<std::chrono::milliseconds> timeout);
  std::expected<void, std::error_code> set_no_delay(bool on);

  // A second handle of the same connection, so that one thread can read
  // while another writes.
  std::expected<Socket, std::error_code> duplicate() const;
  // Ends both directions for every handle: a blocked read returns.
  void shutdown();

  bool valid() const { return static_cast<bool>(fd_); }
  int fd() const { return fd_.get(); }

 private:
  base::OwnedFd fd_;
};

}  // namespace show_link::net
