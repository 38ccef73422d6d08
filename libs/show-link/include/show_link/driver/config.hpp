#pragma once
// What the link client is started with: the studio's hello and identity, the
// Stage key pinned so far, where to dial, and the times it keeps.
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "show_link/crypto/key.hpp"
#include "show_link/msg/control.hpp"
#include "show_link/net/address.hpp"
#include "show_link/net/socket.hpp"
#include "show_link/rendezvous/noise/identity.hpp"

namespace show_link::driver {

// The link's times. The defaults are the link's own; tests run them shorter.
struct Timings {
  std::chrono::milliseconds connect{1000};       // TCP connect time-out per target
  std::chrono::milliseconds grace{250};          // wait for better-placed targets after the first connects
  std::chrono::milliseconds handshake{5000};     // socket read and write time-outs during the handshake
  std::chrono::milliseconds write{1000};         // socket write time-out after the handshake
  std::chrono::milliseconds keep_alive{500};     // a keep-alive once this long has passed since the last frame sent
  std::chrono::milliseconds idle{2000};          // the connection ends once this long has passed without a frame
  std::chrono::milliseconds stable{5000};        // a connection this long resets the failure count
  std::chrono::milliseconds backoff_first{250};  // back-off base after no failures
  std::chrono::milliseconds backoff{500};        // back-off base after failures
  std::chrono::milliseconds reader_poll{1};      // the reader's wait while its lane is full
};

inline constexpr std::size_t kMaxTargets = 16;

// Opens a connected stream to one target within a time-out. Runs on a
// connect thread of its own.
using Dialler =
    std::function<std::expected<net::Socket, std::error_code>(const net::Address&, std::chrono::milliseconds)>;

// The real dialler: a non-blocking TCP connect given up after the time-out.
std::expected<net::Socket, std::error_code> tcp(const net::Address& address, std::chrono::milliseconds timeout);

struct ClientConfig {
  msg::Hello hello{};  // a copy is the first message on every connection
  // Asked once at the start of every dial round: addresses best first. It
  // runs on the dial thread only, so it may keep state between calls.
  std::function<std::vector<net::Address>()> targets{};
  rendezvous::noise::Identity identity{};
  std::optional<crypto::Key> pinned{};
  Dialler dialler = tcp;
  Timings timings{};
};

}  // namespace show_link::driver
