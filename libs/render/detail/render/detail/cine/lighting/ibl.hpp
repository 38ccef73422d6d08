#pragma once
// The HDR environment of a cinematic scene: a Radiance picture read and
// reduced to at most 512 x 256 texels, projected onto nine spherical-harmonic
// coefficients of cosine-convolved irradiance, prefiltered by GGX roughness
// into seven RGB9E5 levels and uploaded as the texture "cine environment".
//
// Directions and picture coordinates follow the programs' `env_uv`:
// u = atan2(-z, -x) / 2pi + 0.5, v = 0.5 - asin(y) / pi, so v = 0 looks
// straight up (+y). The coefficients are stored in the order 1, y, z, x, xy,
// yz, 3z^2 - 1, xz, x^2 - y^2, each with its cosine-lobe factor and divided
// by pi, so that `env_diffuse` gives irradiance / pi.
//
// Everything but the upload is plain computation on any thread; the upload
// runs where the device is used (the render thread).
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/objects.hpp"
#include "render/detail/frame/math.hpp"

namespace render::cine::lighting {

using Rgb = std::array<float, 3>;

// A linear-light picture, row-major, top row first; both sizes at least 1.
struct Img {
  std::vector<Rgb> texels;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};

// Level i of the prefiltered chain is (512 >> i) x (256 >> i) texels.
inline constexpr std::uint32_t kLevels = 7;
inline constexpr std::uint32_t kBaseWidth = 512;
inline constexpr std::uint32_t kBaseHeight = 256;
// Largest width or height of a picture file.
inline constexpr std::uint64_t kMaxSide = 16384;

struct EnvLevel {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> texels;  // RGB9E5 words, row-major, top row first
};

// What reading a file gives.
struct EnvBake {
  std::array<EnvLevel, kLevels> levels;
  std::array<Rgb, 9> sh{};
};

// What the upload gives; the caller keeps it while the scene lasts.
struct EnvTexture {
  std::string path;        // the file it came from
  gpu::TextureView view;   // the default view, which keeps the texture
  std::uint64_t modified_seconds = 0;
  std::uint32_t modified_nanos = 0;
  std::array<Rgb, 9> sh{};
  std::uint64_t bytes = 0;  // all levels, 699,008 for the seven
};

// Reads a Radiance RGBE file (the whole file's bytes), reduces it, projects
// it and prefilters it. The error texts begin with "hdr: "; the caller puts
// the path in front.
std::expected<EnvBake, std::string> parse_hdr_environment(std::string_view file);

// The reading and the reduction alone: the base picture of at most
// kBaseWidth x kBaseHeight cells, each the mean of the pixels that fall in it.
std::expected<Img, std::string> read_radiance(std::string_view file);

// The nine coefficients of the base picture, texels weighted by the cosine
// of their latitude.
std::array<Rgb, 9> project_irradiance(const Img& base);

// The next picture of the chain, `width` x `height`: each texel the mean of
// the 2 x 2 block below it in `previous`, edges repeating the last row and column.
Img ibl_samples(const Img& previous, std::uint32_t width, std::uint32_t height);

// The base, then halves (at least 1 x 1) down to 1 x 1.
std::vector<Img> mip_chain(Img base);

// The RGB9E5 words of level `level` (`width` x `height` texels): level 0
// samples the chain's first picture at each texel centre, the others
// prefilter the chain along the centre's direction at `roughness`.
std::vector<std::uint32_t> ibl_directions(std::span<const Img> chain, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t level, float roughness);

// The seven prefiltered levels of a chain, level i at roughness i / 6.
std::array<EnvLevel, kLevels> prefilter_levels(std::span<const Img> chain);

// The direction of the picture point (u, v), and the point of a direction.
frame::math::Vec3 direction_of(float u, float v);
std::array<float, 2> equirect_uv(frame::math::Vec3 direction);

// The bilinear sample at (u, v), wrapping in u and clamped in v.
Rgb sample_equirect(const Img& picture, float u, float v);

// The GGX-prefiltered radiance of the chain (base first) along the unit
// direction `n`, with normal, view and reflection all `n`.
Rgb prefilter_ggx(std::span<const Img> chain, frame::math::Vec3 n, float roughness);

// Shared-exponent RGB9E5: 9-bit mantissas in bits 0-8 (red), 9-17, 18-26
// and the exponent + 15 in bits 27-31; channels clamped to 0..65408, NaN
// and infinities as 0.
std::uint32_t pack_rgb9e5(Rgb rgb);

// Creates "cine environment" (512 x 256, seven levels, RGB9E5, sampled and
// copied into) and writes every level whole. A failure is the GPU layer's
// error with the name of what was being made.
std::expected<EnvTexture, std::string> upload_environment(const gpu::Device& device, const gpu::Queue& queue,
                                                          EnvBake bake, std::string path,
                                                          std::uint64_t modified_seconds,
                                                          std::uint32_t modified_nanos);

}  // namespace render::cine::lighting
