/*
 * Turns clip headers into JSON and back, with transition reasons written by name. Parsing adds the
 * limits that the JSON fields alone do not express, so code that receives a parsed header can rely
 * on a nonzero width and a bounded frame size.
 */
#include "show_trans/clip/header.hpp"

#include <fmt/format.h>

#include "show_trans/clip/frame_code.hpp"

namespace show_trans::clip {

json::Value ReasonNames::to_value(const std::vector<TransitionReason>& reasons) const {
  json::Array names;
  for (TransitionReason reason : reasons) names.emplace_back(std::string(showdirector::types::name(reason)));
  return json::Value(std::move(names));
}

std::string ReasonNames::unknown_reason(std::string_view name) {
  std::string text = "unknown reason ";
  json::append_quoted(text, name);
  return text;
}

std::string header_json(const Header& header) { return json::write(header); }

std::expected<Header, std::string> parse_header(std::string_view text) {
  auto header = json::read<Header>(text);
  if (!header) return std::unexpected(std::move(header.error().message));
  // Needs its own check, as 0 times any height passes the size limit below. A height of 0 is
  // accepted.
  if (header->width == 0) return std::unexpected(std::string("invalid value: \"width\" 0, expected at least 1"));
  if (!frame_bytes(header->width, header->height))
    return std::unexpected(fmt::format("invalid value: \"width\" {} by \"height\" {}, expected a frame of at most {} bytes",
                                       header->width, header->height, kMaxFrameBytes));
  return std::move(*header);
}

}  // namespace show_trans::clip
