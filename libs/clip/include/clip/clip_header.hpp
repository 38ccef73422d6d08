#pragma once
// What a clip file says about its pictures: their size, rate, count and the
// block format every frame is stored in.
#include <cstdint>

namespace clip {

enum class BlockFormat : std::uint8_t { Bc1, Bc3 };

// Bytes of one 4 x 4 block: 8 for BC1, 16 for BC3.
constexpr std::uint32_t block_bytes(BlockFormat format) { return format == BlockFormat::Bc1 ? 8 : 16; }

struct ClipHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float fps = 0.0f;
  std::uint32_t frame_count = 0;
  BlockFormat format = BlockFormat::Bc1;

  // floor(fps × max(t, 0)) saturated to 64 bits (a time or rate that is no
  // number gives 0), wrapped when looping, else held at the last frame; 0
  // for a clip without frames.
  std::uint32_t frame_at(bool looping, double t) const;
};

}  // namespace clip
