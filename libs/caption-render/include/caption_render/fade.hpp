#pragma once
// Fading painted rows back towards what they held before the paint: every
// byte becomes before + (after - before) * alpha, halves away from zero, with
// alpha in [0, 1] taken in 16-bit fixed point (0.5 is exact), so the result
// lies between the two bytes.
#include <cstdint>
#include <span>

namespace caption_render {

// `band` holds the painted bytes and becomes the faded ones; `before` is as long.
void fade(std::span<std::uint8_t> band, std::span<const std::uint8_t> before, float alpha);

namespace detail {

// One byte at a time: the reference fade() is held to, and its tail.
void fade_bytes(std::span<std::uint8_t> band, std::span<const std::uint8_t> before, float alpha);

}  // namespace detail
}  // namespace caption_render
