/*
 * Checks layouts, colour texts and relative paths before other code relies on them.
 * validate_layout goes from the version and canvas to each element in turn, handing its fields to
 * field_fault, and stops at the first failure, which it returns as a message. parse_color serves
 * both as a check here and as the parser for tints. Nothing is corrected or shared between calls:
 * input is accepted as it stands or refused.
 */
#include "stage_overlay/validate.hpp"

#include <fmt/format.h>

#include "base/hex.hpp"

namespace stage_overlay::validate {
namespace {

constexpr std::uint32_t kMaxCanvasSide = 8192;
constexpr std::size_t kMaxElements = 64;
constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxKindLength = 64;
constexpr std::size_t kMaxFontLength = 64;
constexpr std::int32_t kMaxAbsZ = 1000;
constexpr float kMaxSize = 512;
constexpr std::size_t kMaxOptions = 16;
constexpr std::size_t kMaxOptionText = 256;
constexpr std::size_t kMaxOptionKey = 32;
// Counted in bytes, unlike the text limits above, which are in UTF-16 units.
constexpr std::size_t kMaxPathBytes = 256;

// NaN fails every range.
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Null, arrays and nested objects are refused whatever their size.
bool plain_option(const json::Member& option) {
  const json::Value& v = option.value;
  bool plain = v.is_bool() || v.is_number() ||
               (v.is_string() && utf16_length(*v.if_string()) <= kMaxOptionText);
  return plain && utf16_length(option.key) <= kMaxOptionKey;
}

// The message of the first field check the element fails, or nothing.
std::optional<std::string_view> field_fault(const model::Element& e) {
  // Only a kind outside the known set carries a free name, so only that one needs a length check.
  if (e.kind.is_other()) {
    std::size_t n = utf16_length(e.kind.name());
    if (n < 1 || n > kMaxKindLength) return "kind must be 1 to 64 characters";
  }
  // Each value is checked alone, so a box may reach past the canvas: x 0.8 with w 0.5 passes.
  if (!within(e.x, 0, 1) || !within(e.y, 0, 1) || !within(e.w, 0, 1) || !within(e.h, 0, 1))
    return "x, y, w and h must each be 0 to 1";
  if (e.z < -kMaxAbsZ || e.z > kMaxAbsZ) return "z is out of range";
  if (utf16_length(e.font) > kMaxFontLength) return "font name is too long";
  if (!within(e.size, 0, kMaxSize)) return "size is out of range";
  if (!parse_color(e.color)) return "color must look like #rrggbb";
  if (e.opts.size() > kMaxOptions) return "too many options";
  for (const json::Member& option : e.opts)
    if (!plain_option(option)) return "options must be short plain values";
  return std::nullopt;
}

// C0 controls, DEL and the C1 controls (U+0080..U+009F are C2 80..C2 9F in UTF-8).
bool has_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // C2 also leads ordinary characters, so the next byte decides: C2 85 is a control, C2 A9 (©)
    // is not.
    if (c == 0xC2 && i + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace

// Quotes and backslashes gain a backslash, so the message a"b prints as Error("a\"b").
std::string Error::debug() const {
  std::string out = "Error(\"";
  for (char c : message) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += "\")";
  return out;
}

// Counts UTF-16 units without converting, assuming well-formed UTF-8. The two bytes C3 A9 (é)
// count 1, and a four-byte emoji counts 2.
std::size_t utf16_length(std::string_view text) {
  std::size_t n = 0;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) != 0x80) ++n;  // a lead byte starts a character
    if (c >= 0xF0) ++n;           // four-byte characters need a surrogate pair
  }
  return n;
}

std::expected<void, Error> validate_layout(const model::OverlayLayout& layout) {
  auto fail = [](std::string message) { return std::unexpected(Error{std::move(message)}); };
  if (layout.v != 1) return fail("layout version is not 1");
  const auto& canvas = layout.canvas;
  if (canvas.w < 1 || canvas.w > kMaxCanvasSide || canvas.h < 1 || canvas.h > kMaxCanvasSide)
    return fail("canvas size is out of range");
  // Checked before the loop, which also bounds the pairwise id search below to 64 × 63 / 2 = 2016
  // comparisons.
  if (layout.elements.size() > kMaxElements) return fail("too many elements");
  for (std::size_t i = 0; i < layout.elements.size(); ++i) {
    const model::Element& e = layout.elements[i];
    std::size_t id_length = utf16_length(e.id);
    if (id_length < 1 || id_length > kMaxIdLength) return fail("element id must be 1 to 64 characters");
    if (auto fault = field_fault(e)) return fail(fmt::format("element {}: {}", e.id, *fault));
    // Repeats are looked for last, so a repeated element with a bad field reports the field.
    for (std::size_t j = 0; j < i; ++j)
      if (layout.elements[j].id == e.id) return fail(fmt::format("element id {} is used twice", e.id));
  }
  return {};
}

// The size check comes first, so the fixed indexes below stay inside the text. "#ff8000" is read
// as the pairs ff, 80, 00 and gives 255, 128, 0.
std::optional<Rgb> parse_color(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint8_t channels[3];
  for (int c = 0; c < 3; ++c) {
    const auto channel = base::hex_byte(text[1 + 2 * c], text[2 + 2 * c]);
    if (!channel) return std::nullopt;
    channels[c] = *channel;
  }
  return Rgb{channels[0], channels[1], channels[2]};
}

// Judges the text alone and never looks at the disk. "a/b.png" passes; "/a", "a//b" and "a/" each
// contain an empty piece and fail, as does a "." or ".." piece anywhere.
bool safe_rel_path(std::string_view text) {
  if (text.empty() || text.size() > kMaxPathBytes) return false;
  // A colon would allow a Windows drive prefix, and a backslash is a separator there that the
  // split on '/' would miss.
  if (text.find_first_of(":\\") != std::string_view::npos) return false;
  if (has_control(text)) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = text.find('/', start);
    std::string_view piece = text.substr(start, slash == std::string_view::npos ? text.npos : slash - start);
    if (piece.empty() || piece == "." || piece == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace stage_overlay::validate
