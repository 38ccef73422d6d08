#pragma once
// The Stage's side of the sound stream for tests: audio blocks, sealed
// datagrams of whole messages, and a UDP socket that sends them to the
// studio's inlet from a chosen loopback address and hears its hellos.
//
//   SoundSender stage(ask.key, Address::loopback(ask.port));
//   for (const auto& datagram : stage.message(1, seq, audio_block(48000, 2, samples))) stage.send(datagram);
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/owned_fd.hpp"
#include "show_link/media/datagram.hpp"
#include "show_link/media/key.hpp"
#include "show_link/net/address.hpp"

namespace show_link::testing {

using Bytes = std::vector<std::uint8_t>;

// The message of one audio block: the header, then the samples as written.
Bytes audio_block(std::uint32_t rate, std::uint8_t channels, std::span<const float> samples, std::uint8_t format = 1);

// One datagram of `header` and `plaintext`, sealed with `key`.
Bytes sealed(const media::MediaKey& key, const media::Header& header, std::span<const std::uint8_t> plaintext);

// The datagrams of one message: fragments of 1200 bytes, the last one the rest.
std::vector<Bytes> fragments(const media::MediaKey& key, std::uint8_t kind, std::uint32_t seq,
                             std::span<const std::uint8_t> message);

class SoundSender {
 public:
  // Sends to `to` from a socket bound to `from_ip` (any port).
  SoundSender(const media::MediaKey& key, const net::Address& to, const std::string& from_ip = "127.0.0.1");

  void send(std::span<const std::uint8_t> datagram) const;
  std::vector<Bytes> message(std::uint8_t kind, std::uint32_t seq, std::span<const std::uint8_t> bytes) const {
    return fragments(key_, kind, seq, bytes);
  }
  // The next datagram to this socket (the studio's hello), none after `timeout`.
  std::optional<Bytes> receive(std::chrono::milliseconds timeout) const;
  // Whether a datagram waits, without waiting.
  bool pending() const;
  net::Address local() const;

 private:
  media::MediaKey key_;
  net::Address to_;
  base::OwnedFd socket_;
};

}  // namespace show_link::testing
