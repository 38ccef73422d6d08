#pragma once
// Downloaded pictures (PNG, JPEG or WebP, told apart by their content) made
// into square RGBA pictures.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace renderer::battle3d {

// Decoder limits, checked from the image header before any pixels are made.
inline constexpr std::uint32_t kLargestPictureSide = 4096;
inline constexpr std::uint64_t kLargestPictureMemory = 64ull << 20;

// The picture scaled (triangle filter) to the smallest size that covers
// `size` x `size`, the overflow cropped evenly (an odd pixel off the far end):
// `size` x `size` x 4 bytes of straight RGBA. Nothing for an unknown or
// damaged file, or one over the limits.
std::optional<std::vector<std::uint8_t>> decode_square_picture(std::span<const std::uint8_t> bytes,
                                                               std::uint32_t size);

}  // namespace renderer::battle3d
