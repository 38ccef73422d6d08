#pragma once
// A small WebSocket client (RFC 6455) over TCP, or TLS over TCP for wss: one
// connection, client frames always masked and never fragmented, text and
// binary both ways, ping, pong and close passed up. It never answers a ping,
// a close or reconnects: its caller does.
//
// Calling order: `connect`, `split`, then `Reader::next` in a loop on one task
// and `Writer::send` from another, at the same time. Both halves run their
// I/O on the connection's own strand, as the TLS stream requires.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/strand.hpp>

#include "live_captions/ws/error.hpp"
#include "live_captions/ws/url.hpp"

namespace live_captions::ws {

namespace asio = boost::asio;

// How long each step of `connect` may take; expiry is a `Transport` time-out.
struct Limits {
  std::chrono::milliseconds tcp{10'000};      // name resolution and TCP connect
  std::chrono::milliseconds tls{10'000};      // the TLS handshake
  std::chrono::milliseconds upgrade{10'000};  // the HTTP upgrade exchange
};

// The byte stream of one connection: plain TCP for ws, TLS over TCP for wss.
class Io {
 public:
  using Tcp = asio::ip::tcp::socket;
  using Tls = asio::ssl::stream<Tcp>;

  explicit Io(Tcp tcp);
  Io(Tcp tcp, std::shared_ptr<asio::ssl::context> tls);

  asio::strand<asio::any_io_executor>& strand() { return strand_; }
  Tls* tls() { return std::get_if<Tls>(&stream_); }

  // Each gives the operating system's error, or none when every byte moved.
  // Call them on `strand()`.
  asio::awaitable<std::error_code> read_exact(std::span<std::uint8_t> bytes);
  asio::awaitable<std::error_code> write_all(std::span<const std::uint8_t> bytes);

 private:
  asio::strand<asio::any_io_executor> strand_;
  std::shared_ptr<asio::ssl::context> context_;  // outlives the TLS stream made from it
  std::variant<Tcp, Tls> stream_;
};

// A client configuration: TLS 1.2 and 1.3 only, server certificates checked
// against the system's trust store (OpenSSL's default verify paths, which
// honour SSL_CERT_FILE and SSL_CERT_DIR), no client certificate. The error is
// OpenSSL's text.
std::expected<std::shared_ptr<asio::ssl::context>, std::string> tls_config();

// Opens TCP (and TLS for wss) to `url` and runs the upgrade with `token` as the
// bearer credential. The connection's strand is made on `executor`.
asio::awaitable<std::expected<std::shared_ptr<Io>, WsError>> connect(asio::any_io_executor executor,
                                                                     std::string url,
                                                                     std::optional<std::string> token,
                                                                     Limits limits = {});

// The upgrade exchange on an open stream. Call it on `io.strand()`.
asio::awaitable<std::expected<void, WsError>> handshake(Io& io, const Url& url,
                                                         const std::optional<std::string>& token);

class Reader {
 public:
  explicit Reader(std::shared_ptr<Io> io) : io_(std::move(io)) {}
  // The next message; after an error the reader is not used again.
  asio::awaitable<std::expected<Message, WsError>> next();

 private:
  asio::awaitable<std::expected<Message, WsError>> read_message();

  std::shared_ptr<Io> io_;
  // The data message whose first frame came without FIN: its opcode and payload so far.
  std::optional<std::pair<std::uint8_t, std::vector<std::uint8_t>>> partial_;
};

class Writer {
 public:
  explicit Writer(std::shared_ptr<Io> io) : io_(std::move(io)) {}
  // Sends one final, masked frame: opcode 1 text, 2 binary, 8 close, 10 pong.
  asio::awaitable<std::expected<void, WsError>> send(std::uint8_t opcode, std::span<const std::uint8_t> payload);

 private:
  std::shared_ptr<Io> io_;
  std::vector<std::uint8_t> buf_;  // reused for every frame
};

// Dropping both halves closes the stream.
std::pair<Reader, Writer> split(std::shared_ptr<Io> io);

}  // namespace live_captions::ws
