/*
 * Turns BC1 or BC3 blocks into RGBA8 pixels. `decode_blocks` walks the blocks row by row, gets 16
 * texels for each from `color_block`, for BC3 replaces their alphas with those of `alpha_block`,
 * and copies the texels that lie inside the picture. Nothing is kept between calls, so several
 * threads may decode at once.
 */
#include "clip/bc_decode.hpp"

#include <algorithm>
#include <array>

namespace clip {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248 | 7
// = 255, where a plain shift would stop at 248.
Rgba expand_565(std::uint16_t c) {
  const int r = (c >> 11) & 0x1F;
  const int g = (c >> 5) & 0x3F;
  const int b = c & 0x1F;
  return {static_cast<std::uint8_t>((r << 3) | (r >> 2)), static_cast<std::uint8_t>((g << 2) | (g >> 4)),
          static_cast<std::uint8_t>((b << 3) | (b >> 2)), 255};
}

// The weighted mean rounds down: 255 and 0 give 170 at 2:1 and 127 at 1:1. The result is opaque
// whatever the alphas of `a` and `b`.
Rgba mix(const Rgba& a, const Rgba& b, int wa, int wb) {
  Rgba out{};
  for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>((wa * a[i] + wb * b[i]) / (wa + wb));
  out[3] = 255;
  return out;
}

// The 16 colours of an 8-byte colour block. BC1 picks its mode from the end
// point order (c0 <= c1: three colours and transparent black); the colour
// half of a BC3 block always has four colours.
std::array<Rgba, 16> color_block(const std::uint8_t* block, bool four_always) {
  const std::uint16_t c0 = le16(block);
  const std::uint16_t c1 = le16(block + 2);
  std::array<Rgba, 4> palette{expand_565(c0), expand_565(c1), {}, {}};
  if (four_always || c0 > c1) {
    palette[2] = mix(palette[0], palette[1], 2, 1);
    palette[3] = mix(palette[0], palette[1], 1, 2);
  } else {
    palette[2] = mix(palette[0], palette[1], 1, 1);
    palette[3] = {0, 0, 0, 0};
  }
  std::array<Rgba, 16> texels{};
  // Each index byte covers one row of four texels, the leftmost in the low two bits.
  for (int i = 0; i < 16; ++i) texels[i] = palette[(block[4 + i / 4] >> (2 * (i % 4))) & 3];
  return texels;
}

// The 16 alphas of a BC3 alpha block: eight interpolated steps when a0 > a1,
// else six steps plus 0 and 255.
std::array<std::uint8_t, 16> alpha_block(const std::uint8_t* block) {
  const int a0 = block[0];
  const int a1 = block[1];
  std::array<std::uint8_t, 8> palette{static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
  if (a0 > a1) {
    // With a0 = 255 and a1 = 0, index 2 is 6 * 255 / 7 = 218 and index 7 is 255 / 7 = 36.
    for (int i = 1; i < 7; ++i) palette[i + 1] = static_cast<std::uint8_t>(((7 - i) * a0 + i * a1) / 7);
  } else {
    for (int i = 1; i < 5; ++i) palette[i + 1] = static_cast<std::uint8_t>(((5 - i) * a0 + i * a1) / 5);
    palette[6] = 0;
    palette[7] = 255;
  }
  // The six bytes are joined first because a 3-bit index can straddle two of them: texel 2 takes
  // bits 6 to 8.
  std::uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
  std::array<std::uint8_t, 16> alphas{};
  for (int i = 0; i < 16; ++i) alphas[i] = palette[(bits >> (3 * i)) & 7];
  return alphas;
}

}  // namespace

std::vector<std::uint8_t> decode_blocks(BlockFormat format, std::uint32_t width, std::uint32_t height,
                                        std::span<const std::uint8_t> blocks) {
  const std::size_t stride = block_bytes(format);
  const std::size_t columns = (std::size_t{width} + 3) / 4;
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  // Missing blocks leave their pixels at zero, and surplus or partial ones are ignored. A width of
  // 0 gives a count of 0, so the division by `columns` below is not reached.
  const std::size_t count = std::min(blocks.size() / stride, columns * ((std::size_t{height} + 3) / 4));
  for (std::size_t index = 0; index < count; ++index) {
    const std::uint8_t* block = blocks.data() + index * stride;
    // A BC3 block holds its alphas in the first 8 bytes and its colours in the next 8.
    std::array<Rgba, 16> texels = format == BlockFormat::Bc1 ? color_block(block, false) : color_block(block + 8, true);
    if (format == BlockFormat::Bc3) {
      const auto alphas = alpha_block(block);
      for (int i = 0; i < 16; ++i) texels[i][3] = alphas[i];
    }
    const std::size_t x0 = index % columns * 4;
    const std::size_t y0 = index / columns * 4;
    for (std::size_t y = y0; y < std::min<std::size_t>(y0 + 4, height); ++y) {
      for (std::size_t x = x0; x < std::min<std::size_t>(x0 + 4, width); ++x) {
        const Rgba& texel = texels[(y - y0) * 4 + (x - x0)];
        std::copy(texel.begin(), texel.end(), pixels.begin() + static_cast<std::ptrdiff_t>((y * width + x) * 4));
      }
    }
  }
  return pixels;
}

}  // namespace clip
