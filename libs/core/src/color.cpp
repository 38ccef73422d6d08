#include "core/color.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "json/error.hpp"
#include "stage_overlay/validate.hpp"

namespace core::scene {
namespace {

// IEC 61966-2-1: one 8-bit sRGB channel to linear light, in single precision.
float srgb_to_linear(std::uint8_t byte) {
  const float c = static_cast<float>(byte) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

std::expected<LinearRgb, std::string> parse_hex(std::string_view text) {
  const auto rgb = stage_overlay::validate::parse_color(text);
  if (!rgb) return std::unexpected(fmt::format("color {} is not #rrggbb", quoted(text)));
  return LinearRgb{srgb_to_linear(rgb->r), srgb_to_linear(rgb->g), srgb_to_linear(rgb->b)};
}

std::string quoted(std::string_view text) {
  // The readers describe a string value as `string "…"`; the quoted part is
  // the same text with the same escapes.
  constexpr std::string_view kPrefix = "string ";
  return json::describe_string(text).substr(kPrefix.size());
}

}  // namespace core::scene
