#pragma once
// Bringing textures back to memory, synchronously, for offline use (headless
// frames, tests), waiting up to five minutes for the GPU. Never call these on
// a thread that presents frames.
#include <cstdint>
#include <expected>
#include <vector>

#include "gpu/objects.hpp"

namespace gpu {

// The pixels of one mip level of a 2-D texture of an uncompressed format, as
// tightly packed rows, top row first. Rows travel through a staging buffer
// whose rows are `align_bytes_per_row` apart.
std::expected<std::vector<std::byte>, Error> download_texture(const Device& device, const Texture& texture,
                                                              std::uint32_t mip_level = 0);

struct Readback {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::byte> pixels;  // height rows of 4 x width bytes, top row first
};

// Reads back a texture of 4 bytes per pixel with copy-source use, bytes as the
// texture stores them. Waits until the GPU is idle. A mapping that fails ends
// the program ("readback mapped"), as does a wait that times out or finds the
// device lost ("read_texture: " and the wait's error).
Readback read_texture(const Device& device, const Texture& texture);

}  // namespace gpu
