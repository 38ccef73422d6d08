#pragma once
// The JSON header of a stinger pack: what the player needs to know of a clip
// without decoding it.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "show_trans/reason.hpp"

namespace show_trans::clip {

struct Header {
  std::string id;
  std::vector<TransitionReason> reasons;
  std::vector<std::string> mood;  // lower case
  std::string style;              // lower case
  std::uint32_t width = 0;        // of the stored frames, after scaling
  std::uint32_t height = 0;
  std::uint32_t frames = 0;       // equals the index count
  std::uint32_t cover = 0;        // the frame of cover_ms (0 for an accent)
  std::uint32_t cover_end = 0;    // last frame of the declared covering stretch (0 for an accent)
  std::uint32_t cover_ms = 0;     // ms from clip start to the first fully covering frame (0 for an accent)
  bool accent = false;
  float scale = 1.0f;             // the scale the frames were packed at
  friend bool operator==(const Header&, const Header&) = default;
};

// Field codec of "reasons": written as the reasons' names; each entry read
// through `reason_from_name`, an unmatched one failing with "unknown reason
// {}" and the entry as a quoted, escaped JSON string.
struct ReasonNames {
  template <typename Source>
  bool read(Source& s, std::vector<TransitionReason>& out) const {
    std::vector<std::string> names;
    if (!json::read_next(s, names)) return false;
    out.clear();
    for (const std::string& name : names) {
      const auto reason = reason_from_name(name);
      if (!reason) return s.fail(unknown_reason(name));
      out.push_back(*reason);
    }
    return true;
  }
  json::Value to_value(const std::vector<TransitionReason>& reasons) const;
  static std::string unknown_reason(std::string_view name);
};

// The compact header text of a pack: the keys in declaration order, "scale"
// only when it is not exactly 1.0.
std::string header_json(const Header& header);

// Reads header text: keys in any order, unknown keys ignored, only white space
// after the object. A width of 0 or a frame over the player's memory budget is
// refused here, so nothing later sizes a buffer from an unchecked header.
std::expected<Header, std::string> parse_header(std::string_view text);

}  // namespace show_trans::clip

template <>
inline constexpr auto json::shape<show_trans::clip::Header> = json::record(
    "Header", json::field("id", &show_trans::clip::Header::id).required(),
    json::field("reasons", &show_trans::clip::Header::reasons, show_trans::clip::ReasonNames{}).required(),
    json::field("mood", &show_trans::clip::Header::mood).required(),
    json::field("style", &show_trans::clip::Header::style).required(),
    json::field("width", &show_trans::clip::Header::width).required(),
    json::field("height", &show_trans::clip::Header::height).required(),
    json::field("frames", &show_trans::clip::Header::frames).required(),
    json::field("cover", &show_trans::clip::Header::cover).required(),
    json::field("cover_end", &show_trans::clip::Header::cover_end).required(),
    json::field("cover_ms", &show_trans::clip::Header::cover_ms).required(),
    json::field("accent", &show_trans::clip::Header::accent),
    json::field("scale", &show_trans::clip::Header::scale).omit_when([](float scale) { return scale == 1.0f; }))
    .ignore_unknown()
    .objects_only();
