#pragma once
// Our own per-pixel code for the classic screen's blurred backdrop: the box
// blur of the small image, the 4x upscale of the quarter-size layer and its
// premultiplied blend onto the canvas. All on premultiplied RGBA bytes.
#include <cstdint>
#include <span>

namespace stage_overlay::classic {

// Three passes of an 11-pixel box blur (radius 5), each along the rows and
// then along the columns, every sum rounded as (sum + 5) / 11.
void box_blur(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

// Scales `quarter` (qw × qh) up four times with bilinear weights in eighths
// (destination pixel i samples source position (2i − 3) / 8, clamped to the
// edges) and blends it over `canvas` (width × height) source-over:
// destination = source + destination · (255 − source alpha) / 255.
void upscale4_over(std::span<const std::uint8_t> quarter, std::uint32_t qw, std::uint32_t qh,
                   std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height);

// One premultiplied pixel over another.
void blend_over(const std::uint8_t* source, std::uint8_t* destination);

}  // namespace stage_overlay::classic
