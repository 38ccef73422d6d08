#include "phonecam_rtc/rtp_header.hpp"

namespace phonecam_rtc {
namespace {

std::uint32_t big_endian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (std::uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

}  // namespace

std::optional<RtpHeader> read_rtp_header(std::span<const std::uint8_t> packet) {
  constexpr std::size_t fixed = 12;
  if (packet.size() < fixed || packet[0] >> 6 != 2) return std::nullopt;
  const bool padding = packet[0] & 0x20;
  const bool extension = packet[0] & 0x10;
  std::size_t offset = fixed + 4 * std::size_t(packet[0] & 0x0F);
  if (extension) {
    if (packet.size() < offset + 4) return std::nullopt;
    offset += 4 + 4 * std::size_t(big_endian(packet.subspan(offset + 2, 2)));
  }
  if (packet.size() < offset) return std::nullopt;
  std::size_t end = packet.size();
  if (padding) {
    const std::size_t pad = packet.back();
    if (pad == 0 || end - offset < pad) return std::nullopt;
    end -= pad;
  }
  return RtpHeader{.payload_type = std::uint8_t(packet[1] & 0x7F),
                   .sequence = std::uint16_t(big_endian(packet.subspan(2, 2))),
                   .timestamp = big_endian(packet.subspan(4, 4)),
                   .ssrc = big_endian(packet.subspan(8, 4)),
                   .marker = bool(packet[1] & 0x80),
                   .payload_offset = offset,
                   .payload_size = end - offset};
}

}  // namespace phonecam_rtc
