#pragma once
// The site style of the text layer: the battle scene draws its words into
// its own HDR target and an auxiliary target holding view depth, lit by one
// sun toward the site's light and the site's gradient sky. The site's frame
// uniform comes from its globals; the pass keeps its own depth target.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "gpu/objects.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/gpu_image.hpp"

namespace render::cine::text {

// Indexes of the site globals this pass reads.
namespace site_global {
inline constexpr std::size_t kTime = 2, kSky1 = 16, kSky2 = 20, kLightColour = 24, kViewProjection = 44,
                             kCamera = 60, kTanHalfFov = 63, kForward = 64, kAspect = 67, kLight = 76,
                             kLightIntensity = 79;
inline constexpr std::size_t kRead = 80;  // the least number of globals
}  // namespace site_global

// The cinematic `Frame` of the site: its camera and view projection, one sun
// aimed from the site's light at the point three units ahead of the camera,
// and the gradient sky in its two colours.
Frame site_frame_uniform(std::span<const float> globals, std::uint32_t width, std::uint32_t height);

struct SiteState {
  gpu::Buffer frame;  // "site text frame": one Frame
  gpu::BindGroupLayout frame_layout;
  gpu::BindGroup frame_group;
  gpu::BindGroupLayout empty_layout;  // "site text empty", group 1
  gpu::BindGroup empty_group;
  gpu::RenderPipeline pipeline;  // "site text"
  struct Depth {
    GpuImage image;  // "site text depth"
    std::uint32_t width = 0, height = 0;
  };
  std::optional<Depth> depth;
  std::uint32_t depth_targets_made = 0;

  static std::expected<SiteState, std::string> create(const gpu::Device& device,
                                                      const gpu::BindGroupLayout& text_layout);
  // The depth target of `width` x `height`, made again only for another size.
  std::expected<const gpu::TextureView*, std::string> depth_view(const gpu::Device& device, std::uint32_t width,
                                                                 std::uint32_t height);
};

}  // namespace render::cine::text
