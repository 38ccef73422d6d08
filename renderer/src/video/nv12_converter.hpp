#pragma once
// The GPU pass that turns NV12 video frames into RGB pictures the composite
// can sample. One converter serves every video; each video has its own plane
// textures. Main thread only.
#include <cstdint>
#include <expected>
#include <string>

#include "gpu/gpu.hpp"
#include "video/video_source.hpp"

namespace scenewright::video {

// The plane textures of one video size with their colour settings.
struct Nv12Texture {
  gpu::Texture luma;    // width x height, R8Unorm
  gpu::Texture chroma;  // half width x half height (rounded up), Rg8Unorm
  gpu::Buffer colour;
  gpu::BindGroup group;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Copies both planes of `frame`, which has the textures' size.
  std::expected<void, std::string> upload(const gpu::Queue& queue, const VideoFrame& frame) const;
};

class Nv12Converter {
 public:
  static std::expected<Nv12Converter, std::string> create(const gpu::Device& device);

  std::expected<Nv12Texture, std::string> texture(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height,
                                                  bool bt709, bool full_range) const;
  // Records one pass writing `planes` as RGB into `target` (Rgba8Unorm, the
  // planes' size).
  void convert(gpu::CommandEncoder& encoder, const Nv12Texture& planes, const gpu::TextureView& target) const;

 private:
  gpu::BindGroupLayout group_layout_;
  gpu::RenderPipeline pipeline_;
};

}  // namespace scenewright::video
