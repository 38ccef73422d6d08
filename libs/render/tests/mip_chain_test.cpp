// Mip chains in linear light and the material uniform, on the processor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/detail/models/upload.hpp"

namespace {

using render::models::AlphaMode;
using render::models::Material;
using render::models::build_mip_chain;
using render::models::material_uniform;

// A mismatch in level count stops the test at the ASSERT, because `back()` on an empty chain would
// be undefined.
TEST(MipChain, LevelCountsAndSizes) {
  struct Case {
    std::uint32_t width, height;
    std::size_t levels;
    std::uint32_t last_width, last_height;
  };
  // Both sides halve, round down and stop at 1 until the level is 1 x 1. So 5 x 3 goes to 2 x 1
  // and then 1 x 1, three levels, and 1024 x 512 takes ten halvings, hence eleven.
  for (const auto& c : std::vector<Case>{{1, 1, 1, 1, 1}, {3, 1, 2, 1, 1}, {1024, 512, 11, 1, 1}, {5, 3, 3, 1, 1}}) {
    std::vector<std::uint8_t> rgba(4 * c.width * c.height, 7);
    auto chain = build_mip_chain(c.width, c.height, rgba, true);
    ASSERT_EQ(chain.size(), c.levels) << c.width << "x" << c.height;
    EXPECT_EQ(chain.back().width, c.last_width);
    EXPECT_EQ(chain.back().height, c.last_height);
    for (const auto& level : chain) EXPECT_EQ(level.rgba.size(), 4u * level.width * level.height);
  }
  EXPECT_EQ(build_mip_chain(5, 3, std::vector<std::uint8_t>(5 * 3 * 4), false)[1].width, 2u);
}

// An odd width repeats the last column: the 1 x 1 level of a 3 x 1 image
// averages texels 0, 1, 0, 1 (rows repeat too), not texel 2.
TEST(MipChain, OddSizesRepeatTheLastColumnAndRow) {
  // Red comes out as (0 + 200 + 0 + 200) / 4 = 100. Had the white third texel been weighed in
  // equally, red would be about 152, so the exact bytes show it is left out.
  std::vector<std::uint8_t> rgba{0, 0, 0, 255, 200, 100, 40, 255, 255, 255, 255, 255};
  auto chain = build_mip_chain(3, 1, rgba, false);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].rgba, rgba);
  EXPECT_EQ(chain[1].rgba, (std::vector<std::uint8_t>{100, 50, 20, 255}));
}

// Averaging happens in linear light: black and white average to linear 0.5,
// stored as sRGB 188, not 128; alpha is never linearised.
TEST(MipChain, SrgbLevelsAverageInLinearLight) {
  // Two transparent black and two opaque white texels: the mean alpha of 127.5 is stored as 128 in
  // both calls, while the colour differs with the flag.
  std::vector<std::uint8_t> rgba{0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0};
  auto srgb = build_mip_chain(2, 2, rgba, true);
  ASSERT_EQ(srgb.size(), 2u);
  EXPECT_EQ(srgb[1].rgba, (std::vector<std::uint8_t>{188, 188, 188, 128}));
  auto linear = build_mip_chain(2, 2, rgba, false);
  EXPECT_EQ(linear[1].rgba, (std::vector<std::uint8_t>{128, 128, 128, 128}));
  // Level 0 round-trips every sRGB byte.
  std::vector<std::uint8_t> ramp;
  for (int v = 0; v < 256; ++v) ramp.insert(ramp.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 9});
  EXPECT_EQ(build_mip_chain(256, 1, ramp, true)[0].rgba, ramp);
}

TEST(MipChain, WrongByteCountGivesNoLevels) {
  EXPECT_TRUE(build_mip_chain(2, 2, std::vector<std::uint8_t>(15), true).empty());
  // Zero width needs zero bytes, so the empty buffer has the right length; the chain has to come
  // out empty because of the zero side itself.
  EXPECT_TRUE(build_mip_chain(0, 4, {}, true).empty());
}

TEST(MaterialUniform, AlphaModes) {
  struct Case {
    AlphaMode mode;
    float cutoff;
    float stored;
  };
  // One float holds both mode and cutoff: above 0 is a mask's cutoff, 0 is opaque and -1 is blend.
  // A mask with cutoff 0 is therefore stored as 0.001, or it would read as opaque. The other two
  // modes ignore their 0.3.
  for (const auto& c : std::vector<Case>{{AlphaMode::Mask, 0.0f, 0.001f},
                                         {AlphaMode::Mask, 0.3f, 0.3f},
                                         {AlphaMode::Blend, 0.3f, -1.0f},
                                         {AlphaMode::Opaque, 0.3f, 0.0f}}) {
    Material m;
    m.alpha_mode = c.mode;
    m.alpha_cutoff = c.cutoff;
    EXPECT_FLOAT_EQ(material_uniform(m, false).mr[3], c.stored);
  }
}

TEST(MaterialUniform, FactorsAndTextureFlags) {
  Material plain;
  auto u = material_uniform(plain, true);
  EXPECT_EQ(u.base, (render::Vec4{1, 1, 1, 1}));
  EXPECT_EQ(u.mr, (render::Vec4{0, 0.5f, 0, 0}));
  EXPECT_EQ(u.tex, (render::Vec4{0, 0, 1, 0}));  // a model with images, a material without textures
  EXPECT_EQ(material_uniform(plain, false).tex, (render::Vec4{0, 0, 0, 0}));

  Material m;
  m.emissive = {2, 3, 4};
  m.normal_scale = 1.5f;
  m.metallic = 1.7f;  // factors go in unclamped
  m.transmission = 1.4f;
  m.clearcoat = -0.2f;
  m.sheen_color = {-1.0f, 0.25f, 0.5f};
  m.clearcoat_roughness = 2.0f;
  m.occlusion_strength = 3.0f;
  // Index 0 names a real texture, so it has to count as set.
  m.base_color_texture = 0;
  m.normal_texture = 1;
  m.occlusion_texture = 2;
  m.emissive_texture = 3;
  u = material_uniform(m, true);
  EXPECT_EQ(u.emissive, (render::Vec4{2, 3, 4, 1.5f}));
  EXPECT_EQ(u.mr, (render::Vec4{1.7f, 0.5f, 1, 0}));
  // Unlike metallic, these are clamped to 0..1: 1.4 and 2.0 come back as 1, and -0.2 as 0. Of the
  // sheen colour one number remains, 0.5, equal to its largest channel.
  EXPECT_EQ(u.ext, (render::Vec4{1, 0, 0.5f, 1}));
  EXPECT_EQ(u.tex, (render::Vec4{1, 1, 1, 1}));
}

}  // namespace
