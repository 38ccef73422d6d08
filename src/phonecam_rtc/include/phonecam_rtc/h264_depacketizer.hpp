#pragma once
// Turns the RTP payloads of one H.264 access unit back into an Annex B byte
// stream (every NAL unit after a 4-byte start code). Non-interleaved mode
// only: single NAL unit packets, STAP-A aggregates and FU-A fragments. Every
// length in a payload is checked against what remains before it is read.
// One depacketizer per access unit: a fragment never spans two units.
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

namespace phonecam_rtc::reorder {

struct DepacketizeError {};

class H264Depacketizer {
 public:
  // Appends the NAL units `payload` completes to `out`. A payload of 2 bytes
  // or fewer, a packet type other than 1 to 23, 24 and 28, an aggregate whose
  // sizes run past its end, or a fragment that continues nothing is an error;
  // `out` may then hold part of the unit and is to be dropped.
  std::expected<void, DepacketizeError> push(std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);

 private:
  // The fragmented NAL unit being assembled, header byte first.
  std::vector<std::uint8_t> fragment_;
  bool in_fragment_ = false;
};

// Whether Annex B bytes with 4-byte start codes hold a NAL unit of `type`
// (00 00 00 01 followed by a header byte whose low five bits are `type`).
bool contains_nal(std::span<const std::uint8_t> annex_b, std::uint8_t type);

inline constexpr std::uint8_t kNalIdr = 5;
inline constexpr std::uint8_t kNalSps = 7;

}  // namespace phonecam_rtc::reorder
