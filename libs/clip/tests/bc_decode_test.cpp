// BC1 and BC3 blocks against pixels worked out by hand, and the clipping of
// blocks that reach past an odd-sized picture's edge.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "clip/bc_decode.hpp"

namespace {

using clip::BlockFormat;
using clip::decode_blocks;
using Rgba = std::array<int, 4>;

Rgba pixel(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * width + x) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// Texels 0..3 of the first row take indices 0, 1, 2, 3; the rest index 0.
constexpr std::uint8_t kFirstRowRamp = 0b11100100;

TEST(BcDecode, Bc1PicksItsModeFromTheEndPointOrder) {
  struct Case {
    const char* name;
    std::uint16_t c0, c1;
    std::array<Rgba, 4> row;
  };
  for (const Case& c : {
           // red 0xF800 over blue 0x001F: four colours, thirds between them
           Case{"four colours", 0xF800, 0x001F, {{{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}}},
           // blue under red: three colours (the half-way one) and transparent black
           Case{"three colours", 0x001F, 0xF800, {{{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}}},
           // RGB565 0x8410 expands each field by repeating its top bits: 132, 130, 132
           Case{"equal end points", 0x8410, 0x8410, {{{132, 130, 132, 255}, {132, 130, 132, 255}, {132, 130, 132, 255}, {0, 0, 0, 0}}}},
       }) {
    const std::vector<std::uint8_t> block{static_cast<std::uint8_t>(c.c0), static_cast<std::uint8_t>(c.c0 >> 8),
                                          static_cast<std::uint8_t>(c.c1), static_cast<std::uint8_t>(c.c1 >> 8),
                                          kFirstRowRamp, 0, 0, 0};
    const auto rgba = decode_blocks(BlockFormat::Bc1, 4, 4, block);
    ASSERT_EQ(rgba.size(), 64u);
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel(rgba, 4, x, 0), c.row[x]) << c.name << " x " << x;
    EXPECT_EQ(pixel(rgba, 4, 3, 3), c.row[0]) << c.name;
  }
}

TEST(BcDecode, Bc3PicksItsAlphaModeAndKeepsFourColours) {
  struct Case {
    const char* name;
    std::uint8_t a0, a1;
    std::array<int, 8> alphas;  // of indices 0..7
  };
  for (const Case& c : {
           Case{"eight alphas", 255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
           Case{"six alphas with 0 and 255", 0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
       }) {
    // Alpha indices 0..7 on texels 0..7, 3 bits each, little-endian.
    std::uint64_t bits = 0;
    for (std::uint64_t i = 0; i < 8; ++i) bits |= i << (3 * i);
    std::vector<std::uint8_t> block{c.a0, c.a1};
    for (int i = 0; i < 6; ++i) block.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    // Colour half with c0 < c1, which BC1 would read as three colours.
    block.insert(block.end(), {0x1F, 0x00, 0x00, 0xF8, kFirstRowRamp, 0, 0, 0});
    const auto rgba = decode_blocks(BlockFormat::Bc3, 4, 4, block);
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(pixel(rgba, 4, i % 4, i / 4)[3], c.alphas[i]) << c.name << " " << i;
    EXPECT_EQ(pixel(rgba, 4, 2, 0), (Rgba{85, 0, 170, c.alphas[2]})) << c.name;
    EXPECT_EQ(pixel(rgba, 4, 3, 0), (Rgba{170, 0, 85, c.alphas[3]})) << c.name;
  }
}

TEST(BcDecode, EdgeBlocksAreClippedToThePicture) {
  // 5 x 5 pixels: 2 x 2 blocks, each one colour; only texel 0 of the last
  // block lies inside the picture.
  std::vector<std::uint8_t> blocks;
  for (std::uint16_t c : {0xF800, 0x07E0, 0x001F, 0xFFFF})
    for (std::uint8_t b : {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c), std::uint8_t(c >> 8),
                           std::uint8_t(0), std::uint8_t(0), std::uint8_t(0), std::uint8_t(0)})
      blocks.push_back(b);
  const auto rgba = decode_blocks(BlockFormat::Bc1, 5, 5, blocks);
  ASSERT_EQ(rgba.size(), 5u * 5 * 4);
  EXPECT_EQ(pixel(rgba, 5, 3, 3), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel(rgba, 5, 4, 0), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(pixel(rgba, 5, 0, 4), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel(rgba, 5, 4, 4), (Rgba{255, 255, 255, 255}));
}

}  // namespace
