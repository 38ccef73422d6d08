/*
 * Rewrites the media sections of an answer so that they state what this side takes from the phone:
 * H.264 in the forms the row table knows and one Opus format, receive-only. The codecs are chosen
 * from the offer, while the transport lines come from the answer the stack wrote. Both texts are
 * split into sections, paired by position and rebuilt into one string. The pieces are views into
 * the two inputs, which must therefore stay unchanged until the result is built.
 */
#include "phonecam_rtc/answer_media.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "phonecam_rtc/sdp_text.hpp"

namespace phonecam_rtc {
namespace {

using Lines = std::vector<std::string_view>;

// The session lines, then one group of lines per "m=" section.
struct Sections {
  Lines session;
  std::vector<Lines> media;
};

Sections split_sections(std::string_view sdp) {
  Sections out;
  for (std::string_view line : sdp_lines(sdp)) {
    if (line.empty()) continue;
    // A group is opened by its "m=" line, so no media group is empty and that line is its front;
    // `accepted_codecs` and `shape_section` call `front()` relying on this. Lines before the first
    // "m=" go to the session.
    if (line.starts_with("m=")) out.media.emplace_back();
    (out.media.empty() ? out.session : out.media.back()).push_back(line);
  }
  return out;
}

// Runs of spaces count as one separator, so no word is empty. At the last word `find` gives npos,
// which `min` turns into the end of the text.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The value of one attribute line "a=<name>:<pt> <value>" for a payload type.
std::optional<std::string_view> attribute_for(const Lines& section, std::string_view name, std::string_view pt) {
  // The space at the end of the prefix makes the payload type match whole: type 9 looks for
  // "a=rtpmap:9 " and so passes over "a=rtpmap:96 ".
  const std::string prefix = fmt::format("a={}:{} ", name, pt);
  for (std::string_view line : section)
    if (line.starts_with(prefix)) return line.substr(prefix.size());
  return std::nullopt;
}

// Goes through the items between semicolons: in "packetization-mode=1; profile-level-id=42e01f"
// the key "profile-level-id" gives "42e01f". A key that is not there gives an empty view, the same
// as an empty value.
std::string_view format_parameter(std::string_view fmtp, std::string_view key) {
  std::size_t at = 0;
  while (at <= fmtp.size()) {
    const std::size_t end = std::min(fmtp.find(';', at), fmtp.size());
    std::string_view item = fmtp.substr(at, end - at);
    while (item.starts_with(' ')) item.remove_prefix(1);
    // The "=" must follow the key directly, or a longer name with the same beginning would match.
    if (item.size() > key.size() && item.starts_with(key) && item[key.size()] == '=')
      return item.substr(key.size() + 1);
    at = end + 1;
  }
  return {};
}

std::optional<H264Row> matching_row(std::string_view fmtp) {
  // Without parameters an H.264 type is Baseline in single-NAL mode.
  std::string_view profile = format_parameter(fmtp, "profile-level-id");
  if (profile.empty()) profile = "420010";
  const std::string_view mode_text = format_parameter(fmtp, "packetization-mode");
  // An absent mode means 0, while an unknown one becomes -1 so that it is not mistaken for mode 0.
  const int mode = mode_text.empty() ? 0 : mode_text == "1" ? 1 : mode_text == "0" ? 0 : -1;
  if (profile.size() != 6) return std::nullopt;
  // Only the first four hex digits are compared, the profile and its constraint bits. "42E01F"
  // thus fits a row that begins with "42e0" whatever its level, and the answer then states the
  // row's level, not the phone's.
  for (const H264Row& row : h264_rows)
    if (row.packetization_mode == mode && lower(profile.substr(0, 4)) == row.profile_level_id.substr(0, 4)) return row;
  return std::nullopt;
}

struct Codec {
  std::string pt;
  std::string rtpmap;
  std::string fmtp;
  std::vector<std::string_view> feedback;
};

// The codecs keep the order of the offer, which is the phone's order of preference, and its
// payload type numbers.
std::vector<Codec> accepted_codecs(std::string_view kind, const Lines& offer) {
  std::vector<Codec> codecs;
  const auto formats = words(offer.front());
  // In "m=video 9 UDP/TLS/RTP/SAVPF 96 97" the words 0 to 2 are kind, port and protocol, so the
  // payload types begin at 3.
  for (std::size_t i = 3; i < formats.size(); ++i) {
    const std::string_view pt = formats[i];
    const std::string codec = lower(attribute_for(offer, "rtpmap", pt).value_or(""));
    // Each H.264 type that fits a row is taken, but of Opus only the first, through the
    // `codecs.empty()` test.
    if (kind == "video" && codec == "h264/90000") {
      if (const auto row = matching_row(attribute_for(offer, "fmtp", pt).value_or("")))
        codecs.push_back({std::string(pt), "H264/90000",
                          fmt::format("level-asymmetry-allowed=1;packetization-mode={};profile-level-id={}",
                                      row->packetization_mode, row->profile_level_id),
                          {"goog-remb", "ccm fir", "nack", "nack pli", "transport-cc"}});
    } else if (kind == "audio" && codec == "opus/48000/2" && codecs.empty()) {
      codecs.push_back({std::string(pt), "opus/48000/2", "minptime=10;useinbandfec=1", {"transport-cc"}});
    }
  }
  return codecs;
}

// Gives the id alone, without a direction suffix: "a=extmap:4/recvonly" followed by the URI yields
// "4".
std::optional<std::string_view> transport_cc_id(const Lines& offer) {
  for (std::string_view line : offer) {
    if (!line.starts_with("a=extmap:")) continue;
    const auto parts = words(line.substr(9));
    if (parts.size() >= 2 && parts[1] == transport_cc_uri) return parts[0].substr(0, parts[0].find('/'));
  }
  return std::nullopt;
}

bool starts_with_any(std::string_view line, std::initializer_list<std::string_view> prefixes) {
  return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return line.starts_with(prefix); });
}

bool is_direction(std::string_view line) {
  return starts_with_any(line, {"a=sendrecv", "a=sendonly", "a=recvonly", "a=inactive"});
}

// Lines that say what the section carries rather than how it is transported.
bool is_media_choice(std::string_view line) {
  return is_direction(line) ||
         starts_with_any(line, {"a=rtpmap:", "a=fmtp:", "a=rtcp-fb:", "a=extmap:", "a=ssrc:", "a=ssrc-group:", "a=msid:"});
}

// Writes one section to `out`, and does so even when nothing in it is taken: an answer needs as
// many "m=" sections as the offer, in the same order.
void shape_section(const Lines& offer, const Lines& answer, std::string& out) {
  const auto m_line = words(answer.front());
  const std::string_view kind = m_line.front().substr(2);
  const auto codecs = accepted_codecs(kind, offer);
  const bool media = kind == "video" || kind == "audio";
  if (!media || codecs.empty() || m_line.size() < 3) {
    // Data sections stay as the stack wrote them; media with nothing we take is refused by direction.
    for (std::string_view line : answer)
      if (!media || !is_direction(line)) out += fmt::format("{}\r\n", line);
    // The stack's own direction lines were left out above, so this is the section's only one.
    if (media) out += "a=inactive\r\n";
    return;
  }
  // Port and protocol come from the answer, the payload types from the accepted codecs, in step
  // with the rtpmap lines written below.
  out += fmt::format("m={} {} {}", kind, m_line[1], m_line[2]);
  for (const Codec& codec : codecs) out += " " + codec.pt;
  out += "\r\n";
  // Starts at 1 because the "m=" line is already written. Lines such as ICE, DTLS and "a=mid" pass
  // through unchanged; codec, extension and direction lines are held back and written anew.
  for (std::size_t i = 1; i < answer.size(); ++i)
    if (!is_media_choice(answer[i])) out += fmt::format("{}\r\n", answer[i]);
  out += "a=recvonly\r\n";
  // The id is the one from the offer, since the phone marks its packets with that number.
  if (const auto id = transport_cc_id(offer)) out += fmt::format("a=extmap:{} {}\r\n", *id, transport_cc_uri);
  for (const Codec& codec : codecs) {
    out += fmt::format("a=rtpmap:{} {}\r\na=fmtp:{} {}\r\n", codec.pt, codec.rtpmap, codec.pt, codec.fmtp);
    for (std::string_view feedback : codec.feedback) out += fmt::format("a=rtcp-fb:{} {}\r\n", codec.pt, feedback);
  }
}

}  // namespace

std::string shape_answer_media(std::string_view offer, std::string_view answer) {
  const Sections offered = split_sections(offer);
  const Sections answered = split_sections(answer);
  std::string out;
  out.reserve(answer.size() * 2);
  for (std::string_view line : answered.session) out += fmt::format("{}\r\n", line);
  for (std::size_t i = 0; i < answered.media.size(); ++i) {
    // Sections are paired by index. One without a partner in the offer is copied as it stands,
    // since there is nothing to choose codecs from.
    if (i < offered.media.size()) {
      shape_section(offered.media[i], answered.media[i], out);
    } else {
      for (std::string_view line : answered.media[i]) out += fmt::format("{}\r\n", line);
    }
  }
  return out;
}

}  // namespace phonecam_rtc
