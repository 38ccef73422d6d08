#pragma once
// The writing end of a streamed answer: the page reads the answer's body
// while it is made, as whole messages (`zarnell.stream`), so one call carries
// a picture after picture instead of one call each.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "base/owned_fd.hpp"

namespace shell {

class MessageStream {
 public:
  // How long a message waits for the page to take what is ahead of it.
  static constexpr std::chrono::milliseconds kSendWait{1000};

  // The writing end, and the reading end that becomes the answer's body.
  static std::optional<std::pair<MessageStream, base::OwnedFd>> open_pair();

  // Sends one message: its length as 4 bytes, little-endian, then its bytes.
  // False once the page has stopped reading (its request cancelled, its
  // window gone) or has left a message untaken for `wait`; then the stream is
  // closed and every later send fails too.
  bool send(std::span<const std::uint8_t> message, std::chrono::milliseconds wait = kSendWait);

  // Whether the page may still read: false once it closed its end or a send failed.
  bool open();

 private:
  explicit MessageStream(base::OwnedFd socket) : socket_(std::move(socket)) {}
  bool write_all(std::span<const std::uint8_t> header, std::span<const std::uint8_t> body,
                 std::chrono::steady_clock::time_point deadline);

  base::OwnedFd socket_;
};

}  // namespace shell
