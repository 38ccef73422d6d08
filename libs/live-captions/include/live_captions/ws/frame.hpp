#pragma once
// WebSocket frames (RFC 6455): the encoder for sending and the last step of
// reading a data message.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "live_captions/ws/error.hpp"

namespace live_captions::ws {

namespace opcode {
inline constexpr std::uint8_t kContinuation = 0;
inline constexpr std::uint8_t kText = 1;
inline constexpr std::uint8_t kBinary = 2;
inline constexpr std::uint8_t kClose = 8;
inline constexpr std::uint8_t kPing = 9;
inline constexpr std::uint8_t kPong = 10;
}  // namespace opcode

// The largest frame payload and reassembled message accepted.
inline constexpr std::size_t kMaxMessage = 1'048'576;

// Appends one final frame; with `mask` the payload is masked with it.
void encode_frame(std::uint8_t opcode, std::span<const std::uint8_t> payload,
                  std::optional<std::array<std::uint8_t, 4>> mask, std::vector<std::uint8_t>& out);

// A complete data message: text must be valid UTF-8.
std::expected<Message, WsError> finish(bool is_text, std::vector<std::uint8_t> payload);

}  // namespace live_captions::ws
