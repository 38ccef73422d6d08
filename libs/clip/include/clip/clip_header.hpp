#pragma once
// What a clip file says about its pictures: their size, rate, count and the
// block format every frame is stored in.
#include <cstdint>
#include <optional>
#include <string>

namespace clip {

// The largest clip picture, as for every picture that comes inside another
// file: its blocks take at most 16 MiB and its pixels 64 MiB. Whatever is
// made for a clip (its frames, the stage's texture) is refused past it.
inline constexpr std::uint32_t kMostClipSide = 4096;

// The most frames a clip lists. A clip plays for seconds to a few minutes;
// an hour at 30 frames a second, twice over, leaves room for any clip a
// stream loops, and its frame table stays under 3 MB.
inline constexpr std::uint32_t kMostClipFrames = 2 * 60 * 60 * 30;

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

// Nothing when the header's pictures lie within kMostClipSide; otherwise
// "clip frame {w} x {h} is larger than 4096 x 4096".
std::optional<std::string> refuse_picture_size(const ClipHeader& header);

}  // namespace clip
