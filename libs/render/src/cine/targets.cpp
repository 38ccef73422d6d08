/*
 * Works out the sizes of the render targets from an output size and creates them on the device,
 * once for the cine frame and once for the inner light. The sizes come from plain functions that
 * need no device; both create functions call theirs first and then make textures from the result.
 * Derived sides are raised to at least one pixel, so a zero-sized output still gives textures that
 * can exist. A failed creation comes back as an error string.
 */
#include "render/detail/cine/targets.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/numeric.hpp"
#include "render/detail/creation.hpp"

namespace render::cine {
namespace {

using detail::made;
using gpu::TextureFormat;

// Floor in bytes for an accum buffer: a 2 x 1 output needs only 8, and a zero-sized one would
// otherwise ask for an empty buffer.
constexpr std::uint64_t kSmallestAccum = 16;
constexpr std::uint64_t kShadowBytes = 16'777'216;  // 2048 x 2048 x 4

TargetSize at_least_one(std::uint32_t width, std::uint32_t height) {
  return {std::max(width, 1u), std::max(height, 1u)};
}

TargetSize halved(TargetSize s) { return at_least_one(s.width / 2, s.height / 2); }

GpuImage target(const gpu::Device& device, const std::string& label, TargetSize size, TextureFormat format,
                gpu::TextureUsage usage = gpu::TextureUsageBit::TextureBinding | gpu::TextureUsageBit::RenderAttachment) {
  return detail::make_target(device, label, size.width, size.height, 1, format, usage);
}

// A one-channel half-float target that starts at zero.
GpuImage zeroed_half_target(const gpu::Device& device, const std::string& label, TargetSize size) {
  using enum gpu::TextureUsageBit;
  // CopyDst is what permits the write_texture below; the default usage of target does not include
  // it.
  GpuImage image = target(device, label, size, TextureFormat::R16Float, TextureBinding | RenderAttachment | CopyDst);
  // R16Float takes two bytes per texel and the rows are tightly packed: 480 x 270 needs 259,200
  // bytes, 960 per row.
  const std::vector<std::byte> zeros(std::size_t{size.width} * size.height * 2);
  made(device.get_queue().write_texture({&image.texture}, zeros, {0, size.width * 2, std::nullopt},
                                        {size.width, size.height, 1}),
       label);
  return image;
}

}  // namespace

CineTargetSizes cine_target_sizes(std::uint32_t width, std::uint32_t height) {
  CineTargetSizes s;
  // One side is widened first, so the product is formed in 64 bits and cannot wrap.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  s.full = at_least_one(width, height);
  s.half = halved(s.full);
  s.accum_bytes = std::max(pixels * 4, kSmallestAccum);
  s.memory_estimate = pixels * 60 + pixels / 4 * 24 + kShadowBytes;
  // Each bloom level halves the one before, rounding down and stopping at one: 1920 x 1080 leads
  // to 960 x 540, then 480 x 270, and a side of 135 becomes 67.
  TargetSize level{width, height};
  for (TargetSize& bloom : s.bloom) {
    level = halved(level);
    bloom = level;
    s.memory_estimate += std::uint64_t{level.width} * level.height * 8;
  }
  return s;
}

// Indices 0 and 1 give the two hdr images, 2 and 3 the two history images, and a larger index
// falls back to 3. The reference points into this object and must not outlive it.
const gpu::TextureView& CineTargets::image(std::size_t k) const {
  const GpuImage* images[] = {&hdr, &hdr_b, &history[0], &history[1]};
  return images[std::min<std::size_t>(k, 3)]->view;
}

std::expected<CineTargets, std::string> CineTargets::create(const gpu::Device& device, std::uint32_t width,
                                                            std::uint32_t height) {
  return detail::guarded([&] {
    using enum gpu::TextureUsageBit;
    const CineTargetSizes sizes = cine_target_sizes(width, height);
    constexpr auto kHdr = TextureFormat::Rgba16Float;
    CineTargets t;
    for (std::size_t k = 0; k < kBloomLevels; ++k) t.bloom[k] = target(device, "cine bloom", sizes.bloom[k], kHdr);
    for (gpu::Buffer& buffer : t.accum) {
      buffer = made(device.create_buffer({"cine accum", sizes.accum_bytes,
                                          gpu::BufferUsageBit::Storage | gpu::BufferUsageBit::CopyDst}),
                    "cine accum");
    }
    t.hdr = target(device, "cine hdr", sizes.full, kHdr);
    t.hdr_b = target(device, "cine hdr b", sizes.full, kHdr);
    for (GpuImage& history : t.history) history = target(device, "cine history", sizes.full, kHdr);
    t.depth = target(device, "cine depth", sizes.full, TextureFormat::Depth32Float,
                     CopySrc | TextureBinding | RenderAttachment);
    t.linear_depth = target(device, "cine linear depth", sizes.full, TextureFormat::R32Float);
    t.vfx_depth = target(device, "cine vfx depth", sizes.full, TextureFormat::R16Float);
    t.fog = target(device, "cine fog", sizes.half, kHdr);
    t.fog_b = target(device, "cine fog b", sizes.half, kHdr);
    t.shadow = target(device, "cine shadow", {kShadowMapSide, kShadowMapSide}, TextureFormat::Depth32Float);
    t.glow = target(device, "cine glow", sizes.half, kHdr);
    t.glow_b = target(device, "cine glow b", sizes.half, kHdr);
    // These keep the size as requested, so they can be zero while the textures are one pixel wide
    // or high.
    t.width = width;
    t.height = height;
    t.memory_estimate = sizes.memory_estimate;
    return t;
  });
}

// A plain cast of a negative or too large float to an unsigned integer is undefined, hence the
// saturating one.
TargetSize inner_light_size(float sx, float sy) {
  return {base::saturate_cast<std::uint32_t>(sx), base::saturate_cast<std::uint32_t>(sy)};
}

// Both sizes derive from the full size, not from each other: a side of 7 gives 3 for open and 1
// for shaft.
InnerTargetSizes inner_target_sizes(TargetSize size) {
  return {at_least_one(size.width / 2, size.height / 2), at_least_one(size.width / 4, size.height / 4)};
}

std::expected<InnerTargets, std::string> InnerTargets::create(const gpu::Device& device, TargetSize size) {
  return detail::guarded([&] {
    const InnerTargetSizes sizes = inner_target_sizes(size);
    InnerTargets t;
    t.open = target(device, "inner open", sizes.open, TextureFormat::Rg16Float);
    // Each frame's shafts blend toward the other target's, the last frame's,
    // so both start at none: new memory holds whatever it held before, and a
    // not-a-number there would stay in every later frame.
    t.shaft[0] = zeroed_half_target(device, "inner shaft a", sizes.shaft);
    t.shaft[1] = zeroed_half_target(device, "inner shaft b", sizes.shaft);
    t.size = size;
    return t;
  });
}

}  // namespace render::cine
