/*
 * Turns a WsError into one short line of text, reading only the member that goes with its kind:
 * the error code for transport, the text for TLS and protocol, the status for HTTP.
 */
#include "live_captions/ws/error.hpp"

#include <fmt/format.h>

namespace live_captions::ws {

std::string WsError::describe() const {
  switch (kind) {
    case WsErrorKind::BadUrl: return "bad url";
    case WsErrorKind::Transport: return fmt::format("transport: {}", io.message());
    case WsErrorKind::Tls: return fmt::format("tls: {}", text);
    case WsErrorKind::HttpStatus: return fmt::format("http status {}", status);
    case WsErrorKind::Handshake: return "bad handshake";
    case WsErrorKind::Protocol: return fmt::format("protocol: {}", text);
    case WsErrorKind::TooLarge: return "message too large";
  }
  return "unknown";
}

}  // namespace live_captions::ws
