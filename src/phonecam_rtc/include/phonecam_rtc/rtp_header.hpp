#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace phonecam_rtc {

struct RtpHeader {
  std::uint8_t payload_type = 0;
  std::uint16_t sequence = 0;
  std::uint32_t timestamp = 0;
  std::uint32_t ssrc = 0;
  bool marker = false;
  // Where the payload lies in the packet, padding left out.
  std::size_t payload_offset = 0;
  std::size_t payload_size = 0;
};

// Reads an RTP packet's header: version 2, CSRC list, header extension and
// padding all checked against the packet's length. None for anything else.
std::optional<RtpHeader> read_rtp_header(std::span<const std::uint8_t> packet);

}  // namespace phonecam_rtc
