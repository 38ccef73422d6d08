#pragma once
// The GPU state of the classic frame path that lives as long as the
// renderer: layouts, the scene and post pipelines, samplers, the 1x1
// fallback textures, and the cache of output pipelines. Render thread only.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gpu/objects.hpp"
#include "render/detail/classic/output_kind.hpp"
#include "render/detail/gpu_image.hpp"

namespace render::classic {

// The entry points of the output stage's shaders, kept to build output
// pipelines later.
struct PresentModule {
  gpu::ShaderModule vertex;   // full-screen triangle
  gpu::ShaderModule present;  // the crossfade and the wipes
  gpu::ShaderModule clip;     // a clip layer, premultiplied
};

struct OutputKey {
  OutKind kind;
  gpu::TextureFormat format = gpu::TextureFormat::Undefined;
  bool operator==(const OutputKey&) const = default;
};

struct ScenePipelines {
  std::vector<std::pair<OutputKey, gpu::RenderPipeline>> output_cache;  // filled by output_pipeline
  GpuImage white_srgb;
  GpuImage white_linear;
  GpuImage flat_normal;
  gpu::BindGroupLayout frame_layout;
  gpu::BindGroupLayout material_layout;
  gpu::BindGroupLayout particles_layout;
  gpu::BindGroupLayout post_layout;
  // Group 1 of the particle pipeline holds nothing, but every group below
  // the last must be bound: particle draws bind this empty group there.
  gpu::BindGroup empty_group;
  gpu::RenderPipeline bg, mesh, particles;
  gpu::RenderPipeline compose, prefilter, down, up, grade;
  gpu::Sampler linear_sampler;
  gpu::Sampler material_sampler;
  PresentModule present_module;
  gpu::PipelineLayout output_layout;
  std::uint32_t sample_count = 1;
};

// Whether the adapter renders 4 samples in a format.
using MultisampleQuery = std::function<bool(gpu::TextureFormat)>;
// 4 when both the HDR colour format and the depth format render 4 samples, else 1.
std::uint32_t choose_sample_count(const MultisampleQuery& supports_4x);
MultisampleQuery multisample_query(const gpu::Adapter& adapter);

std::expected<ScenePipelines, std::string> create_scene_pipelines(const gpu::Device& device, const gpu::Queue& queue,
                                                                  const gpu::Adapter& adapter);

// A 1x1 "solid" texture holding the four little-endian bytes of `value` as
// its one RGBA8 texel.
std::expected<GpuImage, std::string> create_solid_texture(const gpu::Device& device, const gpu::Queue& queue,
                                                          std::uint32_t value, gpu::TextureFormat format);

// A slot's LDR target: "ldr", Rgba16Float, each side at least 1.
std::expected<GpuImage, std::string> create_ldr_target(const gpu::Device& device, std::uint32_t width,
                                                       std::uint32_t height);

// The depth-coverage pipeline of the cinematic path: R8Unorm target, red 1
// where the bound depth texture holds something nearer than the far plane.
struct CoveragePipeline {
  gpu::RenderPipeline pipeline;
  gpu::BindGroupLayout layout;
};
std::expected<CoveragePipeline, std::string> create_coverage_pipeline(const gpu::Device& device);

}  // namespace render::classic
