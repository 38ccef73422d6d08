/*
 * Computes the Sec-WebSocket-Accept value expected from the server: SHA-1 over the key's base64
 * text, not its decoded bytes, plus a fixed GUID, with the raw 20-byte digest then base64-encoded.
 */
#include "live_captions/ws/accept.hpp"

#include <openssl/sha.h>

#include "base/base64.hpp"

namespace live_captions::ws {

std::array<std::uint8_t, 20> sha1(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, 20> digest{};
  SHA1(bytes.data(), bytes.size(), digest.data());
  return digest;
}

std::string accept_for(std::string_view key) {
  // The fixed GUID RFC 6455 appends to the key.
  std::string text(key);
  text += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  return base::base64_encode(sha1({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

}  // namespace live_captions::ws
