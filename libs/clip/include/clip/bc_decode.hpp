#pragma once
// BC1 and BC3 (S3TC / DXT1 and DXT5) block decoding to RGBA8.
#include <cstdint>
#include <span>
#include <vector>

#include "clip/clip_header.hpp"

namespace clip {

// Decodes ceil(width/4) × ceil(height/4) blocks in row-major order into
// width × height RGBA8 pixels; blocks reaching past the right or bottom edge
// are clipped. `blocks` must hold exactly that many blocks of `format`.
std::vector<std::uint8_t> decode_blocks(BlockFormat format, std::uint32_t width, std::uint32_t height,
                                        std::span<const std::uint8_t> blocks);

}  // namespace clip
