#pragma once
// Still pictures (PNG, JPEG, WebP) from their file bytes: full-size straight
// RGBA for the picture scene input and the effect sprites, and small overlay
// pictures for the overlay painters. Plain functions, safe on any thread.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "picture_decode/picture.hpp"
#include "stage_overlay/draw/image.hpp"

namespace player::pictures {

// The pixel limits the callers pass to `decode_rgba`.
inline constexpr std::uint64_t kScenePictureMaxPixels = 4096ull * 4096;  // the picture scene input
inline constexpr std::uint64_t kOverlayMaxPixels = 2048ull * 2048;       // `decode`
inline constexpr std::uint64_t kSpriteMaxPixels = 1024ull * 1024;        // room-effect sprites

// Longer side of every picture `decode` gives.
inline constexpr std::uint32_t kOverlaySide = 256;

// Straight RGBA, rows packed, top row first; opaque pictures carry alpha 255.
using Rgba = picture_decode::Rgba;

// Why `decode_rgba` gives no picture: kNotAPicture for any other kind than
// PNG, JPEG or WebP, damaged or cut-short data, or a zero side; "picture {w}
// x {h} has more than {max_pixels} pixels" (tested on the header, before any
// pixel buffer is made); "picture {w} x {h} has a side over 16384 pixels"
// for a JPEG whatever the budget.
inline constexpr std::string_view kNotAPicture = "not a picture";
using Decoded = std::expected<Rgba, std::string>;

Decoded decode_rgba(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);

// `decode_rgba` with kOverlayMaxPixels, box-reduced (colour weighted by alpha,
// so transparent pixels never tint) to at most kOverlaySide on the longer side.
std::optional<stage_overlay::draw::Image> decode(std::span<const std::uint8_t> bytes);

}  // namespace player::pictures
