// Baking the environment: the irradiance projection, the picture chain, the
// GGX-prefiltered levels and their RGB9E5 packing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/numeric.hpp"
#include "render/detail/cine/lighting/ibl.hpp"

namespace render::cine::lighting {

namespace math = frame::math;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The basis functions in stored order, at a unit direction.
std::array<double, 9> sh_basis(double x, double y, double z) {
  return {0.282095,
          0.488603 * y,
          0.488603 * z,
          0.488603 * x,
          1.092548 * x * y,
          1.092548 * y * z,
          0.315392 * (3.0 * z * z - 1.0),
          1.092548 * x * z,
          0.546274 * (x * x - y * y)};
}

// The cosine lobe's factor of each band.
constexpr std::array<double, 9> kLobe = {1.0, 2.0 / 3, 2.0 / 3, 2.0 / 3, 0.25, 0.25, 0.25, 0.25, 0.25};

Rgb mix(const Rgb& a, const Rgb& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// Row-major and without a bounds check, so callers wrap or clamp x and y first.
const Rgb& texel(const Img& picture, std::size_t x, std::size_t y) { return picture.texels[y * picture.width + x]; }

// The base-2 radical inverse of `i`: its 32 bits reversed, as a fraction.
float radical_inverse(std::uint32_t i) {
  // Each step swaps ever smaller groups or larger ones: the halves here, then neighbouring bits,
  // pairs, nibbles and bytes. Together they reverse the word: 1 becomes 0x80000000 and gives 0.5,
  // and 3 gives 0.75.
  i = (i << 16) | (i >> 16);
  i = ((i & 0x55555555u) << 1) | ((i & 0xAAAAAAAAu) >> 1);
  i = ((i & 0x33333333u) << 2) | ((i & 0xCCCCCCCCu) >> 2);
  i = ((i & 0x0F0F0F0Fu) << 4) | ((i & 0xF0F0F0F0u) >> 4);
  i = ((i & 0x00FF00FFu) << 8) | ((i & 0xFF00FF00u) >> 8);
  // The factor is 2^-32. prefilter_ggx passes 0 to 63, which fill only the top six bits once
  // reversed, so the conversion is exact and the result stays at or below 63/64.
  return static_cast<float>(i) * 2.3283064365386963e-10f;
}

// A channel as packing takes it: NaN and infinities as 0, clamped to 0..65408.
float packable(float channel) {
  // This test has to come before the clamp, which would let NaN through and turn positive infinity
  // into 65408. That bound is 511 * 2^7, the largest value pack_rgb9e5 can store.
  if (!std::isfinite(channel)) return 0.0f;
  return std::clamp(channel, 0.0f, 65408.0f);
}

}  // namespace

// v runs from straight up at 0 to straight down at 1, and the centre (0.5, 0.5) gives (-1, 0, 0).
// equirect_uv is the inverse, and project_irradiance repeats the formula in double, so the three
// change together.
math::Vec3 direction_of(float u, float v) {
  const float latitude = (0.5f - v) * kPi;
  const float longitude = (u - 0.5f) * 2.0f * kPi;
  return {-std::cos(latitude) * std::cos(longitude), std::sin(latitude), -std::cos(latitude) * std::sin(longitude)};
}

std::array<float, 2> equirect_uv(math::Vec3 d) {
  // Expects a unit vector. The clamp is for rounding: a y just above 1 would make asin return NaN.
  return {std::atan2(-d.z, -d.x) / (2.0f * kPi) + 0.5f, 0.5f - std::asin(std::clamp(d.y, -1.0f, 1.0f)) / kPi};
}

std::array<Rgb, 9> project_irradiance(const Img& base) {
  std::array<std::array<double, 3>, 9> sums{};
  double weights = 0.0;
  for (std::uint32_t j = 0; j < base.height; ++j) {
    const double latitude = (0.5 - (j + 0.5) / base.height) * std::numbers::pi;
    // Rows shrink towards the poles on the sphere, so each texel counts by the cosine of its
    // latitude. Without it the sky overhead and the ground would dominate the sums.
    const double weight = std::cos(latitude);
    for (std::uint32_t i = 0; i < base.width; ++i) {
      const double longitude = ((i + 0.5) / base.width - 0.5) * 2.0 * std::numbers::pi;
      const auto y = sh_basis(-std::cos(latitude) * std::cos(longitude), std::sin(latitude),
                              -std::cos(latitude) * std::sin(longitude));
      const Rgb& radiance = texel(base, i, j);
      for (std::size_t k = 0; k < 9; ++k)
        for (std::size_t c = 0; c < 3; ++c) sums[k][c] += radiance[c] * y[k] * weight;
      weights += weight;
    }
  }
  // Normalising by the summed weights makes the texels cover exactly 4 pi at any resolution. The
  // floor avoids 0/0 for a picture with no texels.
  const double scale = 4.0 * std::numbers::pi / std::max(weights, 1e-12);
  std::array<Rgb, 9> sh{};
  // kLobe leaves out a factor of pi, so the result is irradiance divided by pi. A picture of
  // constant 1 gives sh[0] = 0.282095 * 4 pi = 3.545, and multiplying by the basis value 0.282095
  // again returns 1.
  for (std::size_t k = 0; k < 9; ++k)
    for (std::size_t c = 0; c < 3; ++c) sh[k][c] = static_cast<float>(sums[k][c] * scale * kLobe[k]);
  return sh;
}

// Averages 2x2 blocks of the previous picture. That picture needs at least one texel a side,
// because last_x and last_y come from an unsigned subtraction.
Img ibl_samples(const Img& previous, std::uint32_t width, std::uint32_t height) {
  Img next{std::vector<Rgb>(std::size_t{width} * height), width, height};
  const std::size_t last_x = previous.width - 1, last_y = previous.height - 1;
  for (std::size_t i = 0; i < next.texels.size(); ++i) {
    const std::size_t x = i % width, y = i / width;
    // The clamp matters once a side is down to 1: both columns or rows are then the same texel,
    // read twice, and the four weights of 0.25 still add up to 1.
    const std::size_t x0 = std::min(2 * x, last_x), x1 = std::min(2 * x + 1, last_x);
    const std::size_t y0 = std::min(2 * y, last_y), y1 = std::min(2 * y + 1, last_y);
    for (std::size_t c = 0; c < 3; ++c)
      next.texels[i][c] = 0.25f * (texel(previous, x0, y0)[c] + texel(previous, x1, y0)[c] +
                                   texel(previous, x0, y1)[c] + texel(previous, x1, y1)[c]);
  }
  return next;
}

std::vector<Img> mip_chain(Img base) {
  std::vector<Img> chain;
  chain.push_back(std::move(base));
  // Runs until both sides are 1; a side that gets there first stays at 1. A picture of 8x4 gives
  // 8x4, 4x2, 2x1 and 1x1.
  while (chain.back().width > 1 || chain.back().height > 1) {
    const Img& last = chain.back();
    // The new picture is finished in a local before push_back, which may reallocate the vector and
    // leave `last` dangling.
    Img next = ibl_samples(last, std::max(last.width / 2, 1u), std::max(last.height / 2, 1u));
    chain.push_back(std::move(next));
  }
  return chain;
}

// Bilinear lookup that wraps around horizontally and clamps vertically, since the left and right
// edges meet on the sphere but the top and bottom ones do not.
Rgb sample_equirect(const Img& picture, float u, float v) {
  const auto w = static_cast<std::int64_t>(picture.width);
  const auto h = static_cast<std::int64_t>(picture.height);
  const float fx = u * static_cast<float>(w) - 0.5f;
  const float left = std::floor(fx);
  // The remainder of a negative number is negative in C++, hence the added w. With u = 0 and w =
  // 8, fx is -0.5 and left is -1, so x0 is 7, x1 is 0 and a is 0.5: an even blend across the seam.
  const std::int64_t x0 = ((base::saturate_cast<std::int64_t>(left) % w) + w) % w;
  const std::int64_t x1 = (x0 + 1) % w;
  const float a = fx - left;
  const float fy = std::clamp(v * static_cast<float>(h) - 0.5f, 0.0f, static_cast<float>(h - 1));
  const std::int64_t y0 = base::saturate_cast<std::int64_t>(std::floor(fy));
  const std::int64_t y1 = std::min(y0 + 1, h - 1);
  const float b = fy - static_cast<float>(y0);
  const auto at = [&](std::int64_t x, std::int64_t y) {
    return texel(picture, static_cast<std::size_t>(x), static_cast<std::size_t>(y));
  };
  return mix(mix(at(x0, y0), at(x1, y0), a), mix(at(x0, y1), at(x1, y1), a), b);
}

// Averages the light reaching a surface of normal n, viewed along n, over 64 GGX-distributed half
// vectors. Each sample reads a chain level matched to the solid angle it stands for, which keeps
// so few samples from showing as noise. n must have unit length.
Rgb prefilter_ggx(std::span<const Img> chain, math::Vec3 n, float roughness) {
  // The cross product with an axis parallel to n would vanish, so normals close to the y axis use
  // x instead.
  const math::Vec3 up = std::abs(n.y) < 0.999f ? math::Vec3{0, 1, 0} : math::Vec3{1, 0, 0};
  const math::Vec3 across = math::cross(up, n);
  const math::Vec3 t = across * (1.0f / std::max(math::length(across), 1e-12f));
  const math::Vec3 b = math::cross(n, t);
  // Alpha is roughness squared, so this is its fourth power. At roughness 0 without the floor,
  // denominator would be 0 and density 0/0.
  const float alpha2 = std::max(roughness * roughness * roughness * roughness, 1e-6f);
  const float texel_angle = 4.0f * kPi / (static_cast<float>(chain.front().width) * chain.front().height);
  const float last_level = static_cast<float>(chain.size() - 1);

  Rgb sum{};
  float weights = 0.0f;
  for (std::uint32_t s = 0; s < 64; ++s) {
    const float xi = radical_inverse(s);
    const float phi = 2.0f * kPi * static_cast<float>(s) / 64.0f;
    const float cos_h = std::sqrt((1.0f - xi) / (1.0f + (alpha2 - 1.0f) * xi));
    // With the view along n, the angle to the light is twice the angle to the half vector. Half
    // vectors 45 degrees or more away put the light at or below the horizon and are skipped,
    // weight included.
    const float n_dot_l = 2.0f * cos_h * cos_h - 1.0f;
    if (n_dot_l <= 0.0f) continue;
    const float sin_h = std::sqrt(std::max(1.0f - cos_h * cos_h, 0.0f));
    const math::Vec3 half = t * (sin_h * std::cos(phi)) + b * (sin_h * std::sin(phi)) + n * cos_h;
    const math::Vec3 l = half * (2.0f * cos_h) - n;

    const float denominator = cos_h * cos_h * (alpha2 - 1.0f) + 1.0f;
    const float density = alpha2 / (kPi * denominator * denominator);
    // The density of light directions is density / 4 here, so a sample covers 4 / (density * 64).
    // Each level has texels four times as large, hence half the log2 of the ratio, plus one level
    // of extra blur. A sample covering 16 texels reads level 0.5 * 4 + 1 = 3.
    const float lod = std::clamp(0.5f * std::log2(4.0f / (density * 64.0f * texel_angle)) + 1.0f, 0.0f, last_level);
    const auto level = static_cast<std::size_t>(lod);
    const float blend = lod - std::trunc(lod);
    const auto [u, v] = equirect_uv(l);
    Rgb sample = sample_equirect(chain[level], u, v);
    // On the last level the clamp makes lod whole and blend 0, so no level past the end is read.
    if (blend != 0.0f && level + 1 < chain.size()) sample = mix(sample, sample_equirect(chain[level + 1], u, v), blend);
    for (std::size_t c = 0; c < 3; ++c) sum[c] += sample[c] * n_dot_l;
    weights += n_dot_l;
  }
  // Sample 0 has xi 0, so it looks straight along n with weight 1, and weights is at least 1.
  const float scale = 1.0f / std::max(weights, 1e-6f);
  return {sum[0] * scale, sum[1] * scale, sum[2] * scale};
}

// The channels share one exponent: nine bits each from bit 0 up, then five exponent bits at 27.
// (1, 0.5, 0) gives exponent 0 and scale 1/256, so mantissas 256, 128 and 0 with a stored exponent
// of 16.
std::uint32_t pack_rgb9e5(Rgb rgb) {
  const Rgb c{packable(rgb[0]), packable(rgb[1]), packable(rgb[2])};
  const float largest = std::max({c[0], c[1], c[2]});
  int exponent = -16;
  if (largest > 0.0f) {
    int binary = 0;
    (void)std::frexp(largest, &binary);  // largest = m * 2^binary with m in [0.5, 1)
    exponent = std::max(binary - 1, -16);
  }
  double scale = std::ldexp(1.0, exponent - 8);
  // Rounding can carry the largest channel to 512, which needs ten bits. 1.999 * 256 rounds to
  // 512, so the scale doubles and the mantissa becomes 256.
  if (std::floor(largest / scale + 0.5) >= 512.0) {
    scale *= 2.0;
    ++exponent;
  }
  std::uint32_t word = static_cast<std::uint32_t>(exponent + 16) << 27;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto mantissa = static_cast<std::uint32_t>(std::min(std::floor(c[i] / scale + 0.5), 511.0));
    word |= mantissa << (9 * i);
  }
  return word;
}

std::vector<std::uint32_t> ibl_directions(std::span<const Img> chain, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t level, float roughness) {
  std::vector<std::uint32_t> words(std::size_t{width} * height);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const float u = (static_cast<float>(i % width) + 0.5f) / static_cast<float>(width);
    const float v = (static_cast<float>(i / width) + 0.5f) / static_cast<float>(height);
    // Level 0 is the picture itself, resampled without filtering, and ignores roughness. Both
    // branches look up texel centres, hence the added halves above.
    words[i] = pack_rgb9e5(level == 0 ? sample_equirect(chain.front(), u, v)
                                      : prefilter_ggx(chain, direction_of(u, v), roughness));
  }
  return words;
}

std::array<EnvLevel, kLevels> prefilter_levels(std::span<const Img> chain) {
  std::array<EnvLevel, kLevels> levels;
  for (std::uint32_t i = 0; i < kLevels; ++i) {
    EnvLevel& level = levels[i];
    // The shifts have no floor at 1, so kLevels must stay small enough that neither side reaches
    // 0.
    level.width = kBaseWidth >> i;
    level.height = kBaseHeight >> i;
    // Roughness grows by a sixth per level: level 3 is baked at 0.5. environment_uniform hands the
    // same 6 on in its p.
    level.texels = ibl_directions(chain, level.width, level.height, i, static_cast<float>(i) / 6.0f);
  }
  return levels;
}

std::expected<EnvBake, std::string> parse_hdr_environment(std::string_view file) {
  auto base = read_radiance(file);
  if (!base) return std::unexpected(base.error());
  EnvBake bake;
  // Has to come before mip_chain, which takes the picture by move.
  bake.sh = project_irradiance(*base);
  const std::vector<Img> chain = mip_chain(std::move(*base));
  bake.levels = prefilter_levels(chain);
  return bake;
}

}  // namespace render::cine::lighting
