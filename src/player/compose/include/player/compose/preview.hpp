#pragma once
// The 270 x 480 RGBA previews of the output.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace player::compose {

inline constexpr std::uint32_t kPreviewWidth = 270;
inline constexpr std::uint32_t kPreviewHeight = 480;
inline constexpr std::size_t kPreviewBytes = std::size_t{kPreviewWidth} * kPreviewHeight * 4;

// Every fourth pixel of every fourth row of a 1080 x 1920 BGRA frame, as
// RGBA with alpha 255; no filtering.
void downsample_rgba(std::span<const std::uint8_t> bgra, std::vector<std::uint8_t>& out);
// The same from a whole frame whose rows are `stride` bytes apart.
void downsample_rgba(const std::uint8_t* bgra, std::size_t stride, std::vector<std::uint8_t>& out);

// The preview of the standby card, made once for the process.
const std::vector<std::uint8_t>& standby_preview();

}  // namespace player::compose
