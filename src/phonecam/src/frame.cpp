/*
 * Turns a raw message with headers into a stored phone picture. frame_meta reads size, format and
 * rotation from the headers, and phonecam_frame passes them on to the slot with the bytes. The
 * first problem found ends the work with its text as the error, so the slot is not touched until
 * all four values have parsed.
 */
#include "phonecam/frame.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/text.hpp"
#include "decimal.hpp"

namespace phonecam {
namespace {

namespace phone = player_pool::phone;

// The header's value when it is there and made of visible ASCII.
std::optional<std::string_view> visible(const std::vector<shell::Header>& headers, std::string_view name) {
  const auto found = std::ranges::find_if(
      headers, [&](const shell::Header& header) { return base::equal_ignoring_ascii_case(header.name, name); });
  if (found == headers.end()) return std::nullopt;
  const std::string_view value = found->value;
  // One byte outside tab and " " to "~" makes the whole header count as absent. A size or format
  // header then fails the frame, while x-rot falls back to "0".
  const bool ascii = std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
  return ascii ? std::optional(value) : std::nullopt;
}

}  // namespace

std::expected<FrameMeta, std::string> frame_meta(const std::vector<shell::Header>& headers) {
  const auto width = side(visible(headers, "x-w"));
  const auto height = side(visible(headers, "x-h"));
  if (!width || !height) return std::unexpected("frame size headers missing");
  const auto tag = visible(headers, "x-fmt");
  const auto format = tag ? phone::parse_format(*tag) : std::nullopt;
  if (!format) return std::unexpected("frame format header missing or unknown");
  // A missing rotation is fine and a present but unknown one is an error.
  const auto rotation = phone::parse_rot(visible(headers, "x-rot").value_or("0"));
  if (!rotation) return std::unexpected("frame rotation header unknown");
  return FrameMeta{*width, *height, *format, *rotation};
}

std::expected<void, std::string> phonecam_frame(phone::PhoneSlot& slot, const shell::Body& body) {
  const auto* raw = std::get_if<shell::RawBody>(&body);
  if (!raw) return std::unexpected("frame body must be raw bytes");
  auto meta = frame_meta(raw->headers);
  if (!meta) return std::unexpected(std::move(meta.error()));
  return slot.put(meta->width, meta->height, meta->format, meta->rotation, raw->bytes);
}

}  // namespace phonecam
