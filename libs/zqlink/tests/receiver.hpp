#pragma once
// A receiver on loopback as the tests drive it: it connects, sends a hello of
// its choosing and reads the sender's reply and frames.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "show_link/net/socket.hpp"
#include "zqlink/protocol.hpp"

namespace zqlink::testing {

struct Frame {
  std::array<std::uint8_t, protocol::kHeaderSize> header;
  std::vector<std::uint8_t> payload;
};

inline std::vector<std::uint8_t> hello(std::uint16_t version, std::uint16_t n, std::string magic = "ZQLK") {
  std::vector<std::uint8_t> out(magic.begin(), magic.end());
  for (std::uint16_t v : {version, n}) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  out.resize(out.size() + n, 0xA5);
  return out;
}

class Receiver {
 public:
  explicit Receiver(std::uint16_t port) {
    auto address = show_link::net::Address::parse("127.0.0.1:" + std::to_string(port));
    auto connected = show_link::net::Socket::connect(*address, std::chrono::seconds(10));
    if (!connected) throw std::runtime_error("could not connect: " + connected.error().message());
    socket_ = std::move(*connected);
    // Generous: nothing here is timed, a stuck sender only fails the test.
    (void)socket_.set_read_timeout(std::chrono::seconds(30));
  }

  void write(std::span<const std::uint8_t> bytes) {
    if (!show_link::net::write_all(socket_, bytes)) throw std::runtime_error("could not write");
  }
  // Sends the hello and reads the reply's status.
  std::optional<std::uint8_t> greet(std::uint16_t version = 1) {
    write(hello(version, 0));
    return status();
  }
  std::optional<std::uint8_t> status() {
    std::array<std::uint8_t, protocol::kReplySize> reply{};
    if (!read(reply)) return std::nullopt;
    if (reply != protocol::hello_reply(reply[6] == 0)) throw std::runtime_error("not a reply");
    return reply[6];
  }
  std::optional<Frame> frame() {
    Frame frame{};
    if (!read(frame.header)) return std::nullopt;
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = length << 8 | frame.header[21 + static_cast<std::size_t>(i)];
    frame.payload.resize(length);
    if (!read(frame.payload)) return std::nullopt;
    return frame;
  }
  // True when the sender closed or reset the connection (an end, not a time-out).
  bool ended() {
    std::uint8_t byte = 0;
    const auto got = socket_.read_some({&byte, 1});
    return got ? *got == 0 : got.error() != std::errc::resource_unavailable_try_again;
  }
  show_link::net::Socket& socket() { return socket_; }

 private:
  bool read(std::span<std::uint8_t> out) { return show_link::net::read_exact(socket_, out).has_value(); }

  show_link::net::Socket socket_;
};

}  // namespace zqlink::testing
