/*
 * Writes WebSocket frames and turns a complete payload into a message. Frames are appended to the
 * caller's buffer, whose earlier contents stay.
 */
#include "live_captions/ws/frame.hpp"

#include "base/text.hpp"

namespace live_captions::ws {

void encode_frame(std::uint8_t opcode, std::span<const std::uint8_t> payload,
                  std::optional<std::array<std::uint8_t, 4>> mask, std::vector<std::uint8_t>& out) {
  // The top bit marks a final frame, so each call writes a whole message; text, opcode 1, gives
  // 0x81.
  out.push_back(static_cast<std::uint8_t>(0x80 | opcode));
  const std::uint8_t mask_bit = mask ? 0x80 : 0;
  const std::uint64_t length = payload.size();
  if (length <= 125) {
    out.push_back(static_cast<std::uint8_t>(mask_bit | length));
  } else if (length <= 65535) {
    // 126 announces a 16-bit big-endian length: 300 bytes give 126, 0x01, 0x2C. Above 65535, 127
    // announces 64 bits.
    out.push_back(mask_bit | 126);
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
  } else {
    out.push_back(mask_bit | 127);
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(length >> shift));
  }
  if (!mask) {
    out.insert(out.end(), payload.begin(), payload.end());
    return;
  }
  out.insert(out.end(), mask->begin(), mask->end());
  for (std::size_t i = 0; i < payload.size(); ++i) out.push_back(payload[i] ^ (*mask)[i % 4]);
}

std::expected<Message, WsError> finish(bool is_text, std::vector<std::uint8_t> payload) {
  if (!is_text) return Binary{std::move(payload)};
  std::string text(payload.begin(), payload.end());
  // Checked on the whole payload, since a character may be split between fragments.
  if (!base::is_valid_utf8(text)) return std::unexpected(WsError::protocol(kTextNotUtf8));
  return Text{std::move(text)};
}

}  // namespace live_captions::ws
