#pragma once
// The media of the studio's answer, fixed whatever the stack would pick: the
// offered H.264 payload types that match one of our five profiles, Opus, the
// transport-wide sequence-number extension only, every section receive-only.
#include <array>
#include <string>
#include <string_view>

namespace phonecam_rtc {

struct H264Row {
  std::string_view profile_level_id;
  int packetization_mode;
};

// In order of preference; an offered type matches a row on its packetization
// mode and its profile and constraint bytes, at any level.
inline constexpr std::array<H264Row, 5> h264_rows{{
    {"42002a", 1}, {"42002a", 0}, {"42e02a", 1}, {"42e02a", 0}, {"640032", 1}}};

inline constexpr std::string_view transport_cc_uri =
    "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01";

// Rebuilds the audio and video sections of `answer` (the stack's own answer to
// `offer`, section for section) with exactly the media above; transport lines,
// the data section and the session lines stay as the stack wrote them. A
// section with nothing acceptable is left inactive.
std::string shape_answer_media(std::string_view offer, std::string_view answer);

}  // namespace phonecam_rtc
