// Baking the environment: packing to RGB9E5, the picture chain, bilinear
// sampling, the irradiance coefficients as the programs' `env_diffuse` reads
// them, and the GGX-prefiltered levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "hdr_files.hpp"
#include "render/detail/cine/lighting/ibl.hpp"

namespace {

using namespace render::cine::lighting;
using render::frame::math::Vec3;
namespace hdr = render_test::hdr;

Img picture(std::uint32_t width, std::uint32_t height, const std::function<Rgb(Vec3)>& radiance) {
  Img img{std::vector<Rgb>(std::size_t{width} * height), width, height};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      img.texels[y * width + x] = radiance(direction_of((x + 0.5f) / width, (y + 0.5f) / height));
  return img;
}

Img constant(std::uint32_t width, std::uint32_t height, Rgb colour) {
  return {std::vector<Rgb>(std::size_t{width} * height, colour), width, height};
}

// What the programs' `env_diffuse` gives at the unit normal n (intensity 1).
Rgb env_diffuse(const std::array<Rgb, 9>& sh, Vec3 n) {
  const float x = n.x, y = n.y, z = n.z;
  const float basis[9] = {0.282095f,        0.488603f * y,          0.488603f * z,
                          0.488603f * x,    1.092548f * x * y,      1.092548f * y * z,
                          0.315392f * (3 * z * z - 1), 1.092548f * x * z, 0.546274f * (x * x - y * y)};
  Rgb out{};
  for (int k = 0; k < 9; ++k)
    for (int c = 0; c < 3; ++c) out[c] += sh[k][c] * basis[k];
  for (float& c : out) c = std::max(c, 0.0f);
  return out;
}

// Unit directions spread over the sphere, the poles included.
std::vector<Vec3> directions() {
  std::vector<Vec3> out{{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}};
  for (int i = 0; i < 24; ++i) {
    const float y = 1.0f - (i + 0.5f) / 12.0f;
    const float r = std::sqrt(1.0f - y * y), a = 2.39996f * static_cast<float>(i);
    out.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
  return out;
}

void expect_near(const Rgb& actual, const Rgb& expected, float tolerance, const std::string& where) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << where << " channel " << c;
}

struct Unpacked {
  std::uint32_t red, green, blue, exponent;
};
Unpacked fields(std::uint32_t word) { return {word & 511, (word >> 9) & 511, (word >> 18) & 511, word >> 27}; }

TEST(IblBake, PackingToRgb9e5) {
  struct Row {
    Rgb colour;
    std::uint32_t red, green, blue, exponent;
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Row> rows{
      {{0, 0, 0}, 0, 0, 0, 0},
      {{1e-9f, 0, 0}, 0, 0, 0, 0},
      {{1, 1, 1}, 256, 256, 256, 16},
      {{0.5f, 0.25f, 0.125f}, 256, 128, 64, 15},
      {{70000, 0, 0}, 511, 0, 0, 31},   // red clamped to 65408
      {{inf, nan, -3}, 0, 0, 0, 0},     // not finite, or below 0: as 0
      {{inf, 2, 0}, 0, 256, 0, 17},
      {{511.75f, 0, 0}, 256, 0, 0, 25},  // 511.75 rounds up to 512: the exponent grows
      {{3, 1, 0}, 384, 128, 0, 17},
  };
  for (const Row& row : rows) {
    const Unpacked f = fields(pack_rgb9e5(row.colour));
    EXPECT_EQ(f.red, row.red) << row.colour[0];
    EXPECT_EQ(f.green, row.green) << row.colour[0];
    EXPECT_EQ(f.blue, row.blue) << row.colour[0];
    EXPECT_EQ(f.exponent, row.exponent) << row.colour[0];
  }
  EXPECT_EQ(pack_rgb9e5({0, 0, 0}), 0u);
  EXPECT_EQ(pack_rgb9e5({1e-9f, 0, 0}), 0u);
}

TEST(IblBake, TheChainHalvesWithEdgesRepeated) {
  const Img one = constant(1, 1, {1, 2, 3});
  EXPECT_EQ(ibl_samples(one, 1, 1).texels, one.texels);

  // 3 x 3 into 2 x 2: the last column and row are averaged with themselves.
  Img nine{{}, 3, 3};
  for (int i = 0; i < 9; ++i) nine.texels.push_back({float(i), 0, 0});
  const Img four = ibl_samples(nine, 2, 2);
  EXPECT_EQ(four.texels[0][0], (0 + 1 + 3 + 4) / 4.0f);
  EXPECT_EQ(four.texels[1][0], (2 + 2 + 5 + 5) / 4.0f);
  EXPECT_EQ(four.texels[2][0], (6 + 7 + 6 + 7) / 4.0f);
  EXPECT_EQ(four.texels[3][0], 8.0f);

  EXPECT_EQ(mip_chain(constant(512, 256, {1, 1, 1})).size(), 10u);
  EXPECT_EQ(mip_chain(one).size(), 1u);
  const auto strip = mip_chain(constant(5, 1, {1, 1, 1}));
  ASSERT_EQ(strip.size(), 3u);
  EXPECT_EQ(strip[1].width, 2u);
  EXPECT_EQ(strip[2].width, 1u);
  EXPECT_EQ(strip[2].height, 1u);
}

TEST(IblBake, SamplingWrapsAcrossTheSeamAndClampsAtThePoles) {
  Img img{{}, 4, 2};
  for (int i = 0; i < 8; ++i) img.texels.push_back({float(i), 0, 0});
  EXPECT_EQ(sample_equirect(img, 0.125f, 0.25f)[0], 0.0f);     // the first texel's centre
  EXPECT_EQ(sample_equirect(img, 0.0f, 0.25f)[0], 1.5f);       // halfway between columns 3 and 0
  EXPECT_EQ(sample_equirect(img, 1.0f, 0.25f)[0], 1.5f);
  EXPECT_EQ(sample_equirect(img, -0.125f, 0.25f)[0], 3.0f);    // wrapped
  EXPECT_EQ(sample_equirect(img, 0.125f, 0.0f)[0], 0.0f);      // clamped to the top row
  EXPECT_EQ(sample_equirect(img, 0.125f, 1.0f)[0], 4.0f);      // and to the bottom row
  EXPECT_EQ(sample_equirect(img, 0.25f, 0.5f)[0], 2.5f);       // four texels, equal weights
}

TEST(IblBake, DirectionsAndPicturePointsFollowTheProgramsConvention) {
  const struct {
    float u, v;
    Vec3 d;
  } rows[] = {{0.5f, 0.5f, {-1, 0, 0}}, {0.0f, 0.5f, {1, 0, 0}}, {0.75f, 0.5f, {0, 0, -1}},
              {0.25f, 0.5f, {0, 0, 1}}, {0.5f, 0.0f, {0, 1, 0}}, {0.5f, 1.0f, {0, -1, 0}}};
  for (const auto& row : rows) {
    const Vec3 d = direction_of(row.u, row.v);
    EXPECT_NEAR(d.x, row.d.x, 1e-6f);
    EXPECT_NEAR(d.y, row.d.y, 1e-6f);
    EXPECT_NEAR(d.z, row.d.z, 1e-6f);
    if (std::abs(row.d.y) < 0.5f && row.u > 0.0f) {
      const auto [u, v] = equirect_uv(row.d);
      EXPECT_NEAR(u, row.u, 1e-6f);
      EXPECT_NEAR(v, row.v, 1e-6f);
    }
  }
  // The texel in the middle of the top row of level 0 looks straight up.
  const Vec3 up = direction_of(256.5f / 512.0f, 0.5f / 256.0f);
  EXPECT_GT(up.y, 0.9999f);
  EXPECT_LT(std::hypot(up.x, up.z), 0.01f);
}

TEST(IblBake, AConstantEnvironmentGivesItsRadianceAsDiffuseLightEverywhere) {
  const Rgb radiance{0.5f, 1.0f, 2.0f};
  const auto sh = project_irradiance(constant(512, 256, radiance));
  for (int k = 1; k < 9; ++k) expect_near(sh[k], {0, 0, 0}, 1e-4f, "coefficient " + std::to_string(k));
  for (const Vec3 n : directions()) expect_near(env_diffuse(sh, n), radiance, 1e-3f, "constant");
}

TEST(IblBake, LinearLightGivesTheCosineLobesIrradiance) {
  // For L(d) = a + b.d the irradiance over pi is a + 2/3 b.n, exactly in the
  // first two bands: this pins the order y, z, x and the lobe factors.
  const Vec3 b{0.3f, 0.5f, -0.2f};
  const auto sh = project_irradiance(picture(256, 128, [&](Vec3 d) {
    const float l = 1.0f + render::frame::math::dot(b, d);
    return Rgb{l, 2 * l, 0.5f * l};
  }));
  for (const Vec3 n : directions()) {
    const float e = 1.0f + 2.0f / 3.0f * render::frame::math::dot(b, n);
    expect_near(env_diffuse(sh, n), {e, 2 * e, 0.5f * e}, 2e-3f, "linear");
  }
}

TEST(IblBake, APrefilteredConstantStaysThatConstant) {
  const std::vector<Img> chain = mip_chain(constant(16, 8, {0.25f, 4.0f, 100.0f}));
  for (const float roughness : {0.0f, 0.5f, 1.0f})
    for (const Vec3 n : directions())
      expect_near(prefilter_ggx(chain, n, roughness), {0.25f, 4.0f, 100.0f}, 1e-3f, "roughness " + std::to_string(roughness));
}

TEST(IblBake, ThePolesPrefilterWithTheXAxis) {
  // Light on the +x side only: straight up or down, the samples must spread
  // round the pole (a collapsed frame would only see the pole, which is
  // dark), as they do just beside it.
  const std::vector<Img> chain = mip_chain(picture(128, 64, [](Vec3 d) {
    const float l = std::max(d.x, 0.0f);
    return Rgb{l, l, l};
  }));
  for (const float y : {1.0f, -1.0f}) {
    const Rgb pole = prefilter_ggx(chain, {0, y, 0}, 1.0f);
    const Vec3 beside = Vec3{0.0632f, 0.998f * y, 0.0f} * (1.0f / std::hypot(0.0632f, 0.998f));
    const Rgb near_pole = prefilter_ggx(chain, beside, 1.0f);
    EXPECT_GT(pole[0], 0.15f) << y;
    EXPECT_NEAR(pole[0], near_pole[0], 0.05f) << y;
  }
}

TEST(IblBake, AOnePixelPictureFillsEveryLevelWithItsColour) {
  const std::string file = hdr::header(1, 1) + hdr::flat_line(std::vector<hdr::Pixel>{{128, 64, 32, 129}});
  const auto bake = parse_hdr_environment(file);
  ASSERT_TRUE(bake) << bake.error();
  const std::uint32_t word = pack_rgb9e5({1.0f, 0.5f, 0.25f});
  for (std::uint32_t i = 0; i < kLevels; ++i) {
    const EnvLevel& level = bake->levels[i];
    EXPECT_EQ(level.width, 512u >> i);
    EXPECT_EQ(level.height, 256u >> i);
    ASSERT_EQ(level.texels.size(), std::size_t{level.width} * level.height);
    EXPECT_EQ(std::count(level.texels.begin(), level.texels.end(), word), std::ssize(level.texels)) << "level " << i;
  }
  expect_near(bake->sh[0], {1.0f / 0.282095f, 0.5f / 0.282095f, 0.25f / 0.282095f}, 1e-3f, "sh0");
  EXPECT_EQ(parse_hdr_environment("#?RADIANCE\n").error(), "hdr: truncated header");
}

TEST(IblBake, LevelsPrefilterAlongEachTexelsDirection) {
  // A bright band around the horizon: level 0 is the bilinear resampling,
  // the roughest level blurs the band towards the poles.
  const std::vector<Img> chain = mip_chain(picture(64, 32, [](Vec3 d) {
    const float l = std::abs(d.y) < 0.2f ? 8.0f : 0.5f;
    return Rgb{l, l, l};
  }));
  const auto level0 = ibl_directions(chain, 512, 256, 0, 0.0f);
  EXPECT_EQ(level0[128 * 512 + 100], pack_rgb9e5(sample_equirect(chain[0], 100.5f / 512, 128.5f / 256)));
  const auto rough = ibl_directions(chain, 8, 4, 6, 1.0f);
  const Rgb top = prefilter_ggx(chain, direction_of(3.5f / 8, 0.5f / 4), 1.0f);
  EXPECT_EQ(rough[3], pack_rgb9e5(top));
  EXPECT_GT(top[0], 0.5f);
  EXPECT_LT(top[0], 8.0f);
}

}  // namespace
