#pragma once
// What the WebSocket client hands up: received messages and the kinds of failure
// the captions client tells apart.
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace live_captions::ws {

struct Text {
  std::string text;  // valid UTF-8
  friend bool operator==(const Text&, const Text&) = default;
};
struct Binary {
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const Binary&, const Binary&) = default;
};
struct Ping {
  std::vector<std::uint8_t> payload;
  friend bool operator==(const Ping&, const Ping&) = default;
};
struct Pong {
  std::vector<std::uint8_t> payload;
  friend bool operator==(const Pong&, const Pong&) = default;
};
struct Close {
  std::optional<std::uint16_t> code;
  friend bool operator==(const Close&, const Close&) = default;
};
using Message = std::variant<Text, Binary, Ping, Pong, Close>;

enum class WsErrorKind : std::uint8_t {
  BadUrl,      // the URL does not parse, or a wss host is neither a DNS name nor an IP address
  Transport,   // the operating system's input/output error (`io`), time-outs included
  Tls,         // the TLS configuration cannot be built (`text` is the TLS library's message)
  HttpStatus,  // the upgrade was answered with `status`, not 101
  Handshake,   // the upgrade response is malformed or its accept header missing or wrong
  Protocol,    // one of the fixed texts below, in `text`
  TooLarge,    // a frame or a reassembled message above 1 MiB
};

// The fixed texts of `Protocol` errors.
inline constexpr const char* kNoRandomness = "no randomness";
inline constexpr const char* kTextNotUtf8 = "text is not utf-8";
inline constexpr const char* kNewMessageInFragmented = "new message inside a fragmented one";
inline constexpr const char* kContinuationWithoutStart = "continuation without a start";
inline constexpr const char* kUnknownOpcode = "unknown opcode";

struct WsError {
  WsErrorKind kind;
  std::error_code io;       // Transport
  std::string text;         // Tls, Protocol
  std::uint16_t status = 0;  // HttpStatus

  static WsError bad_url() { return {WsErrorKind::BadUrl, {}, {}, 0}; }
  static WsError transport(std::error_code io) { return {WsErrorKind::Transport, io, {}, 0}; }
  static WsError tls(std::string text) { return {WsErrorKind::Tls, {}, std::move(text), 0}; }
  static WsError http_status(std::uint16_t status) { return {WsErrorKind::HttpStatus, {}, {}, status}; }
  static WsError handshake() { return {WsErrorKind::Handshake, {}, {}, 0}; }
  static WsError protocol(const char* text) { return {WsErrorKind::Protocol, {}, text, 0}; }
  static WsError too_large() { return {WsErrorKind::TooLarge, {}, {}, 0}; }

  // One line for logs: the kind and its content.
  std::string describe() const;

  friend bool operator==(const WsError&, const WsError&) = default;
};

}  // namespace live_captions::ws
