#pragma once
// Reading and rewriting session descriptions as text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace phonecam_rtc {

// What a phone's offer may hold. A phone offers one audio and one video
// section (and perhaps a data channel) with a few dozen formats and a few
// kilobytes of text; RTP's seven-bit payload type caps a section's formats.
inline constexpr std::size_t kMaxOfferBytes = 64 * 1024;
inline constexpr std::size_t kMaxOfferSections = 16;
inline constexpr std::size_t kMaxSectionFormats = 128;

// Why an offer is refused before anything is built for it, or none:
// "offer too large: {} bytes, at most 65536", "offer has more than 16 media
// sections", "offer lists {} formats in one media section, at most 128".
std::optional<std::string> offer_refusal(std::string_view sdp);

// The answer as the phone receives it: no goog-remb feedback lines, and every
// H.264 format line without x-google parameters gains the start, minimum and
// maximum bitrates. Everything else, line endings included, is kept.
std::string tune_answer(std::string_view sdp);

// The candidate lines counted per type in first-seen order ("host=2 srflx=1"),
// or "none".
std::string candidate_types(std::string_view sdp);

// The lines of a description, split at line feeds, a carriage return before
// the line feed left out.
std::vector<std::string_view> sdp_lines(std::string_view sdp);

// The token after the first "typ" of a candidate text, or empty.
std::string_view candidate_type(std::string_view candidate);

}  // namespace phonecam_rtc
