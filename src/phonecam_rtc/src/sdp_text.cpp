#include "phonecam_rtc/sdp_text.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace phonecam_rtc {
namespace {

constexpr std::string_view bitrate_suffix =
    ";x-google-start-bitrate=6000;x-google-min-bitrate=4000;x-google-max-bitrate=10000";
static_assert(bitrate_suffix.size() == 81);

constexpr std::string_view blanks = " \t\r\n\v\f";

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(blanks, at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(blanks, at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

bool is_h264(std::string_view codec) {
  constexpr std::string_view prefix = "H264/";
  if (codec.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), codec.begin(),
                    [](char p, char c) { return p == (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
}

std::vector<std::string_view> h264_payload_types(std::string_view sdp) {
  std::vector<std::string_view> types;
  for (std::string_view line : sdp_lines(sdp)) {
    if (!line.starts_with("a=rtpmap:")) continue;
    const std::string_view rest = line.substr(9);
    const std::size_t space = rest.find(' ');
    if (space != std::string_view::npos && is_h264(rest.substr(space + 1))) types.push_back(rest.substr(0, space));
  }
  return types;
}

bool is_remb_feedback(std::string_view body) {
  const auto words = tokens(body);
  return words.size() >= 2 && words[0].size() >= 10 && words[0].starts_with("a=rtcp-fb:") && words[1] == "goog-remb";
}

bool wants_bitrates(std::string_view body, const std::vector<std::string_view>& h264) {
  if (!body.starts_with("a=fmtp:")) return false;
  const std::size_t space = body.find(' ', 7);
  if (space == std::string_view::npos) return false;
  const std::string_view type = body.substr(7, space - 7);
  return std::ranges::find(h264, type) != h264.end() && body.find("x-google-") == std::string_view::npos;
}

}  // namespace

std::vector<std::string_view> sdp_lines(std::string_view sdp) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < sdp.size()) {
    std::size_t end = sdp.find('\n', at);
    if (end == std::string_view::npos) end = sdp.size();
    std::string_view line = sdp.substr(at, end - at);
    if (end < sdp.size() && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::string_view candidate_type(std::string_view candidate) {
  const auto words = tokens(candidate);
  const auto typ = std::ranges::find(words, std::string_view("typ"));
  return typ != words.end() && typ + 1 != words.end() ? *(typ + 1) : std::string_view();
}

std::string tune_answer(std::string_view sdp) {
  const auto h264 = h264_payload_types(sdp);
  std::string out;
  out.reserve(sdp.size() + bitrate_suffix.size() * h264.size());
  std::size_t at = 0;
  while (at < sdp.size()) {
    const std::size_t feed = sdp.find('\n', at);
    const std::size_t end = feed == std::string_view::npos ? sdp.size() : feed + 1;
    const std::string_view piece = sdp.substr(at, end - at);
    at = end;
    const std::size_t body_end = piece.find_last_not_of("\r\n");
    const std::string_view body = piece.substr(0, body_end == std::string_view::npos ? 0 : body_end + 1);
    if (is_remb_feedback(body)) continue;
    out += body;
    if (wants_bitrates(body, h264)) out += bitrate_suffix;
    out += piece.substr(body.size());
  }
  return out;
}

std::string candidate_types(std::string_view sdp) {
  std::vector<std::pair<std::string_view, int>> counts;
  for (std::string_view line : sdp_lines(sdp)) {
    if (!line.starts_with("a=candidate:")) continue;
    const std::string_view type = candidate_type(line);
    if (type.empty()) continue;
    auto found = std::ranges::find(counts, type, &std::pair<std::string_view, int>::first);
    if (found == counts.end()) counts.emplace_back(type, 1);
    else ++found->second;
  }
  if (counts.empty()) return "none";
  std::string out;
  for (const auto& [type, count] : counts) {
    if (!out.empty()) out += ' ';
    out += std::string(type) + '=' + std::to_string(count);
  }
  return out;
}

std::optional<std::string> offer_refusal(std::string_view sdp) {
  if (sdp.size() > kMaxOfferBytes)
    return fmt::format("offer too large: {} bytes, at most {}", sdp.size(), kMaxOfferBytes);
  std::size_t sections = 0;
  for (std::string_view line : sdp_lines(sdp)) {
    if (!line.starts_with("m=")) continue;
    if (++sections > kMaxOfferSections)
      return fmt::format("offer has more than {} media sections", kMaxOfferSections);
    // "m=<media> <port> <proto> <format> ...": the formats follow three words.
    const std::vector<std::string_view> words = tokens(line.substr(2));
    const std::size_t formats = words.size() > 3 ? words.size() - 3 : 0;
    if (formats > kMaxSectionFormats)
      return fmt::format("offer lists {} formats in one media section, at most {}", formats, kMaxSectionFormats);
  }
  return std::nullopt;
}

}  // namespace phonecam_rtc
