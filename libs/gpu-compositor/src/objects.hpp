#pragma once
// Private to the compositor: the GPU objects made once by `create` and kept
// for its lifetime.
#include <array>
#include <string_view>

#include "gpu_compositor/compositor.hpp"

namespace gpu_compositor {

struct Compositor::Objects {
  gpu::Instance instance;
  gpu::Adapter adapter;

  gpu::BindGroupLayout layer_group, cutout_group, grade_group, lines_group;
  gpu::PipelineLayout layer_layout, cutout_layout, graded_layer_layout, graded_cutout_layout, lines_layout;
  std::array<gpu::RenderPipeline, kPipelineCount> pipelines;

  gpu::Sampler linear;
  // "params": 0 the identity uniform, 1 to 3 the camera, clip and backdrop slots.
  std::array<gpu::Buffer, 4> params;
  Target output;
  gpu::BindGroup output_group;  // "layer": output view, sampler, params 0
  Target luma, chroma, preview;
  std::array<gpu::Buffer, 2> readback;
  gpu::Buffer cutout_strength;

  const gpu::RenderPipeline& pipeline(Pipeline p) const { return pipelines[static_cast<std::size_t>(p)]; }
};

// A 2-D texture of one mip level and one sample.
gpu::TextureDescriptor texture_descriptor(std::string label, std::uint32_t width, std::uint32_t height,
                                          gpu::TextureFormat format, gpu::TextureUsage usage);

// The message of a GPU error, naming what failed.
std::string failed(std::string_view what, const gpu::Error& error);

// Runs one full-screen draw of `pipeline` with `group` into `view`, cleared
// to opaque black first.
void draw_full(gpu::CommandEncoder& encoder, const std::string& label, const gpu::TextureView& view,
               const gpu::RenderPipeline& pipeline, const gpu::BindGroup& group);

}  // namespace gpu_compositor
