#pragma once
// The render targets one view of the cinematic frame draws into
// (`CineTargets`), made for one internal size and kept until that size
// changes, with the sizes and the memory they take worked out beforehand by
// one pure function; and the inner-light targets of a face's inner light,
// sized from the inner-light uniform. Render thread only.
#include <array>
#include <cstdint>
#include <expected>
#include <string>

#include "gpu/objects.hpp"
#include "render/detail/gpu_image.hpp"

namespace render::cine {

struct TargetSize {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  bool operator==(const TargetSize&) const = default;
};

inline constexpr std::size_t kBloomLevels = 6;
inline constexpr std::uint32_t kShadowMapSide = 2048;

// Everything the targets of a W x H frame measure.
struct CineTargetSizes {
  std::array<TargetSize, kBloomLevels> bloom;  // each half the one before, from W x H, each side at least 1
  TargetSize full;                             // each side at least 1
  TargetSize half;                             // fog and glow: W / 2 x H / 2, each side at least 1
  std::uint64_t accum_bytes = 16;              // one 32-bit word a pixel, at least 16 bytes
  // W·H·60 + ⌊W·H / 4⌋·24 + 16,777,216 + the bloom levels' w·h·8, as the
  // renderer core reads it.
  std::uint64_t memory_estimate = 0;
};
CineTargetSizes cine_target_sizes(std::uint32_t width, std::uint32_t height);

// The targets of one view. Images 0 to 3 are "cine hdr", "cine hdr b" and
// the two "cine history" (the antialiasing ping-pong).
struct CineTargets {
  std::array<GpuImage, kBloomLevels> bloom;  // "cine bloom", level order
  std::array<gpu::Buffer, 4> accum;          // "cine accum": red, green, blue, depth
  GpuImage hdr, hdr_b;                       // "cine hdr", "cine hdr b"
  std::array<GpuImage, 2> history;           // "cine history" A and B
  GpuImage depth;                            // "cine depth", Depth32Float; the coverage pass copies it
  GpuImage linear_depth;                     // "cine linear depth", R32Float
  GpuImage vfx_depth;                        // "cine vfx depth", R16Float: the depth-of-field depth
  GpuImage fog, fog_b;                       // "cine fog", "cine fog b": half size
  GpuImage shadow;                           // "cine shadow": 2048 x 2048 Depth32Float
  GpuImage glow, glow_b;                     // "cine glow", "cine glow b": half size
  std::uint32_t width = 0, height = 0;       // the internal size they were made for
  std::uint64_t memory_estimate = 0;

  // Image k (0..3) of the post chain.
  const gpu::TextureView& image(std::size_t k) const;

  // Creates every target in a fixed order: the bloom levels, the
  // accumulators, then the full-size, half-size and shadow images.
  static std::expected<CineTargets, std::string> create(const gpu::Device& device, std::uint32_t width,
                                                        std::uint32_t height);
};

// The inner-light size of a frame: s.x and s.y of the inner-light uniform
// (the internal size as floats) as unsigned integers, saturated, NaN 0.
TargetSize inner_light_size(float sx, float sy);

struct InnerTargetSizes {
  TargetSize open;   // half the inner-light size, each side at least 1
  TargetSize shaft;  // a quarter, each side at least 1
};
InnerTargetSizes inner_target_sizes(TargetSize size);

// The inner-light targets: "inner open" Rg16Float, "inner shaft a" and "b" R16Float.
struct InnerTargets {
  GpuImage open;
  std::array<GpuImage, 2> shaft;
  TargetSize size;  // the inner-light size they were made for (w_i x h_i)

  static std::expected<InnerTargets, std::string> create(const gpu::Device& device, TargetSize size);
};

}  // namespace render::cine
