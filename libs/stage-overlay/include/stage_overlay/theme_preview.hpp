#pragma once
// The picture the theme picker shows for a built-in theme: the default layout
// restyled to it, drawn over the sample battle on a soft backdrop.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "stage_overlay/themes.hpp"

namespace stage_overlay::themes {

// An opaque premultiplied RGBA picture of width × height pixels: the camera
// layout when the picture is taller than wide, else the monitor layout, in
// theme `id` tinted by `tint` when that is "#rrggbb". Nothing for an unknown
// id or a size the layout cannot be drawn at.
std::optional<std::vector<std::uint8_t>> theme_preview(std::string_view id, std::uint32_t width,
                                                        std::uint32_t height, std::uint64_t now_ms,
                                                        std::optional<std::string_view> tint);

// The backdrop's colour at pixel (x, y) of a width × height picture: a
// vignette lit by a blue glow at the lower right and a warm one at the upper left.
Rgb backdrop(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);

}  // namespace stage_overlay::themes
