#pragma once
// Palette colours: the "#rrggbb" text every scene colour is written in, and
// its decode into linear light for drawing.
#include <array>
#include <expected>
#include <string>
#include <string_view>

namespace core::scene {

// Red, green and blue in linear light, each 0..1.
using LinearRgb = std::array<float, 3>;

// Exactly "#rrggbb" (hexadecimal digits of either case) decoded through the
// sRGB transfer curve; anything else fails with "color {} is not #rrggbb",
// the text shown quoted.
std::expected<LinearRgb, std::string> parse_hex(std::string_view text);

// `text` in double quotes with the escapes of the readers' error texts
// (backslash before '"' and '\\', control characters as escapes), so a
// message shows exactly what the document held.
std::string quoted(std::string_view text);

}  // namespace core::scene
