#pragma once
// The upgrade's proof that the server read our key.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace live_captions::ws {

// SHA-1 (FIPS 180-4) through OpenSSL.
std::array<std::uint8_t, 20> sha1(std::span<const std::uint8_t> bytes);

// The Sec-WebSocket-Accept value a server must answer to `key`.
std::string accept_for(std::string_view key);

}  // namespace live_captions::ws
