#pragma once
// Reading and rewriting session descriptions as text.
#include <string>
#include <string_view>
#include <vector>

namespace phonecam::rtc {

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

}  // namespace phonecam::rtc
