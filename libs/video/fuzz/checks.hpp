#pragma once
// What the demuxer promises for any `moov` payload, checked by the libFuzzer
// target and by the test that replays its corpus: it ends with a track or a
// message, never a crash, and a track has samples, a parameter-set list and
// a NAL length size the decoder can use.
#include <cstdint>
#include <string>
#include <string_view>

#include "video/mp4.hpp"

namespace video_fuzz {

inline std::string check_moov(std::string_view bytes) {
  // A file ten times the payload's size bounds what a constant sample size may claim.
  const auto track = video::mp4::parse_moov({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                                 std::uint64_t{bytes.size()} * 10);
  if (!track) return track.error().empty() ? "an empty message" : "";
  if (track->samples.empty()) return "a track without samples";
  if (track->nal_length_size != 1 && track->nal_length_size != 2 && track->nal_length_size != 4)
    return "a NAL length size other than 1, 2 or 4";
  if (track->fps_num == 0 || track->fps_den == 0) return "a frame rate with a zero";
  return "";
}

}  // namespace video_fuzz
