#pragma once
// The post chain of a scene slot: the HDR image is composed (kaleidoscope,
// chromatic split, trails) into an accumulation image, bloomed through a mip
// chain and graded into the slot's LDR target. Render thread only.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gpu/objects.hpp"
#include "render/detail/classic/pipelines.hpp"
#include "render/detail/gpu_image.hpp"

namespace render::classic {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

// The bloom levels of a chain for a W x H image: from half size, halving
// until a side drops below 16, at most 6 levels; at least one 1 x 1 level.
std::vector<Size> bloom_level_sizes(std::uint32_t width, std::uint32_t height);
// The bytes the chain's targets take for a W x H image at `samples`.
std::uint64_t memory_estimate(std::uint32_t width, std::uint32_t height, std::uint32_t samples);

struct PostChain {
  std::vector<GpuImage> bloom;  // level 0 first
  std::vector<gpu::BindGroup> down_groups;  // level k >= 1 at index k - 1
  std::vector<gpu::BindGroup> up_groups;    // level k <= levels - 2 at index k
  GpuImage depth;
  GpuImage hdr;
  std::array<GpuImage, 2> accum;
  std::optional<GpuImage> msaa;  // when the scene pass is multisampled; it resolves into hdr
  std::array<gpu::BindGroup, 2> compose_groups;    // index: parity
  std::array<gpu::BindGroup, 2> prefilter_groups;
  std::array<gpu::BindGroup, 2> grade_groups;
  std::uint64_t memory_estimate = 0;
};

// Builds the chain for a W x H image (the output size times the supersample
// factor) reading the slot's "post" uniform buffer.
std::expected<PostChain, std::string> create_post_chain(const gpu::Device& device, const ScenePipelines& pipelines,
                                                        const gpu::Buffer& post_uniform, std::uint32_t width,
                                                        std::uint32_t height);

// Records compose, prefilter, down, up and grade into `output` (the slot's
// LDR target). With parity p the compose writes accum[p] and reads
// accum[1 - p] as the previous frame; the caller flips the parity after.
void run_post_chain(gpu::CommandEncoder& encoder, const ScenePipelines& pipelines, const PostChain& chain,
                    std::uint32_t parity, const gpu::TextureView& output);

}  // namespace render::classic
