/*
 * Turns a box in fractions, with loosely typed properties, into pixels and a style.
 * `LastBox::placed` works out the four edges first and reads the style only for a box that is
 * large enough. A property that is missing or of the wrong type falls back to a default, so size
 * alone decides whether there is a placement.
 */
#include "caption_out/placement.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/hex.hpp"

namespace caption_out {
namespace {

constexpr std::int32_t kSmallest = 40;
constexpr caption_render::Rgb kBoxColour{28, 11, 51};
constexpr std::uint8_t kBoxAlpha = 140;

// A fraction of the frame as a pixel edge: halves away from zero, clamped to
// the frame (NaN gives 0).
std::int32_t edge(double fraction, std::uint32_t size) {
  const double px = std::round(fraction * size);
  // Negated so that NaN, which fails every comparison, lands here with the negatives; casting it
  // to an integer would be undefined. At the other end, 1.2 of 1080 gives 1296 and is cut to 1080.
  if (!(px > 0)) return 0;
  return static_cast<std::int32_t>(std::min(px, static_cast<double>(size)));
}

const json::Value* member(const json::Object& props, std::string_view key) { return props.find(key); }

std::optional<bool> flag(const json::Object& props, std::string_view key) {
  const json::Value* value = member(props, key);
  if (const bool* b = value ? value->if_bool() : nullptr) return *b;
  return std::nullopt;
}

std::optional<std::string_view> text(const json::Object& props, std::string_view key) {
  const json::Value* value = member(props, key);
  if (const json::String* s = value ? value->if_string() : nullptr) return std::string_view(*s);
  return std::nullopt;
}

// A JSON number may be held in one of three forms, so each is tried in turn; a number inside a
// string gives none.
std::optional<double> number(const json::Object& props, std::string_view key) {
  const json::Value* value = member(props, key);
  if (!value) return std::nullopt;
  if (const auto* u = value->if_unsigned()) return static_cast<double>(*u);
  if (const auto* i = value->if_signed()) return static_cast<double>(*i);
  if (const auto* d = value->if_float()) return *d;
  return std::nullopt;
}

// "lines": a whole number of at least 0 written without fraction or exponent.
std::uint32_t lines(const json::Object& props) {
  const json::Value* value = member(props, "lines");
  const std::uint64_t* count = value ? value->if_unsigned() : nullptr;
  if (!count) return 1;
  // Clamped while still 64 bits wide, so a huge count becomes 3 instead of wrapping when narrowed.
  // A count of 0 becomes 1.
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*count, 1, 3));
}

// "bgAlpha", a percentage, as an alpha byte.
std::uint8_t alpha(const json::Object& props) {
  const std::optional<double> percent = number(props, "bgAlpha");
  if (!percent) return kBoxAlpha;
  const double clamped = std::clamp(*percent, 0.0, 100.0);
  // 60 percent gives 153, and anything above 100 gives 255.
  return static_cast<std::uint8_t>(std::clamp(std::round(clamped * 255 / 100), 0.0, 255.0));
}

// Red takes the lowest byte and alpha the highest: 28, 11, 51 with alpha 140 packs to 0x8C330B1C.
caption_render::Rgba packed(caption_render::Rgb rgb, std::uint8_t a) {
  return std::uint32_t{rgb.r} | std::uint32_t{rgb.g} << 8 | std::uint32_t{rgb.b} << 16 | std::uint32_t{a} << 24;
}

caption_render::Style style_of(const json::Object& props) {
  caption_render::Style style;
  // Another font name, or none, leaves the style's own default font in place.
  if (const auto font = text(props, "font"); font && (*font == "Bebas Neue" || *font == "ZQ Pro"))
    style.font = std::string(*font);
  style.lines = lines(props);
  style.bg = flag(props, "bg").value_or(true);
  if (style.bg) style.bg_color = packed(hex(member(props, "bgColor")).value_or(kBoxColour), alpha(props));
  const auto show = text(props, "show");
  // An absent "show" equals neither word, so it ends at 0 just as "both" does.
  style.show = show == "original" ? caption_render::kShowSpoken
               : show == "translation" ? caption_render::kShowTranslated
                                       : std::uint8_t{0};
  style.color = hex(member(props, "color"));
  style.shadow = flag(props, "shadow").value_or(false);
  return style;
}

}  // namespace

std::optional<Placement> LastBox::placed() const {
  // Taking the smaller and larger end handles negative sizes: x 0.9 with w -0.4 spans 0.5 to 0.9,
  // pixels 540 to 972.
  const std::int32_t left = edge(std::min(x, x + w), kWidth);
  const std::int32_t right = edge(std::max(x, x + w), kWidth);
  const std::int32_t top = edge(std::min(y, y + h), kHeight);
  const std::int32_t bottom = edge(std::max(y, y + h), kHeight);
  // Measured after clamping, so only the part on the frame counts: x 0.98 with w 0.5 leaves 1058
  // to 1080, 22 pixels, and gives none.
  if (right - left < kSmallest || bottom - top < kSmallest) return std::nullopt;
  return Placement{{left, top, right - left, bottom - top}, style_of(props)};
}

json::Value LastBox::to_value() const {
  json::Object out;
  out.set("x", x);
  out.set("y", y);
  out.set("w", w);
  out.set("h", h);
  out.set("props", props);
  return out;
}

std::optional<caption_render::Rgb> hex(const json::Value* value) {
  const json::String* s = value ? value->if_string() : nullptr;
  if (!s) return std::nullopt;
  const std::string_view text = *s;
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint8_t bytes[3] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    // Takes the digits in pairs after the "#": positions 1 and 2, then 3 and 4, then 5 and 6.
    const auto byte = base::hex_byte(text[1 + 2 * i], text[2 + 2 * i]);
    if (!byte) return std::nullopt;
    bytes[i] = *byte;
  }
  return caption_render::Rgb{bytes[0], bytes[1], bytes[2]};
}

LastBox default_box() {
  json::Object props;
  props.set("bg", true);
  props.set("bgColor", "#000000");
  props.set("bgAlpha", 60);
  props.set("lines", 2);
  props.set("show", "both");
  // Comes to 972 by 269 pixels with its corner at 54, 1190, well above the smallest size, so the
  // last fallback in `chosen` does yield a placement.
  return {std::move(props), 0.05, 0.62, 0.9, 0.14};
}

}  // namespace caption_out
