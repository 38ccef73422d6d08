/*
 * Draws the stage's layers over one another into one target view, within a single render pass.
 * create builds what all frames share (layout, pipeline, sampler and a uniform buffer per slot),
 * bind ties a texture view to a slot, and encode draws the slots that have both a record and a
 * bind group. Slots are drawn in index order, so a later slot lands on top of an earlier one.
 */
#include "renderer/composite.hpp"

#include <fmt/format.h>

#include <cstring>

#include "renderer/composite_fs.hpp"
#include "renderer/composite_vs.hpp"
#include "renderer/gpu_result.hpp"
#include "renderer/pipeline_parts.hpp"

namespace renderer {
namespace {

constexpr const char* kLayerLabel = "stage layer";
constexpr const char* kCompositeLabel = "stage composite";

std::expected<gpu::RenderPipeline, std::string> make_pipeline(const gpu::Device& device,
                                                              const gpu::BindGroupLayout& group_layout,
                                                              gpu::TextureFormat target_format) {
  auto layout = made(device.create_pipeline_layout({kCompositeLabel, {&group_layout}}), kCompositeLabel);
  if (!layout) return std::unexpected(layout.error());
  return premultiplied_pipeline(device, kCompositeLabel, *layout, composite_shaders::stage_composite_glsl_vs(),
                                composite_shaders::stage_composite_glsl_fs(), target_format);
}

}  // namespace

// The span points into the caller's layer and copies nothing, so it must not outlive it. The raw
// bytes go to the GPU as they are, so the fields of Layer must keep the layout of the shader's
// uniform block.
std::span<const std::byte, sizeof(Layer)> layer_uniform_bytes(const Layer& layer) {
  return std::as_bytes(std::span<const Layer, 1>(&layer, 1));
}

std::expected<Composite, std::string> Composite::create(const gpu::Device& device, gpu::TextureFormat target_format) {
  Composite c;
  using gpu::ShaderStageBit;
  // Bindings 0, 1 and 2 are the uniform, the texture and the sampler, all for the fragment stage.
  // bind fills the same numbers, so a change here needs one there.
  auto group_layout = made(
      device.create_bind_group_layout(
          {kLayerLabel,
           {{0, ShaderStageBit::Fragment, gpu::BufferBindingLayout{}},
            {1, ShaderStageBit::Fragment,
             gpu::TextureBindingLayout{gpu::TextureSampleType::Float, gpu::TextureViewDimension::D2}},
            {2, ShaderStageBit::Fragment, gpu::SamplerBindingLayout{}}}}),
      kLayerLabel);
  if (!group_layout) return std::unexpected(group_layout.error());
  c.group_layout_ = *group_layout;

  auto pipeline = make_pipeline(device, c.group_layout_, target_format);
  if (!pipeline) return std::unexpected(pipeline.error());
  c.pipeline_ = *pipeline;

  gpu::SamplerDescriptor linear;
  linear.label = kLayerLabel;
  linear.mag_filter = gpu::FilterMode::Linear;
  linear.min_filter = gpu::FilterMode::Linear;
  auto sampler = made(device.create_sampler(linear), kLayerLabel);
  if (!sampler) return std::unexpected(sampler.error());
  c.sampler_ = *sampler;

  // Each slot has its own buffer because encode writes all records before it draws: with a shared
  // buffer the last record would overwrite the others.
  for (gpu::Buffer& uniform : c.uniforms_) {
    auto buffer = made(device.create_buffer({kLayerLabel, sizeof(Layer),
                                             gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst, false}),
                       kLayerLabel);
    if (!buffer) return std::unexpected(buffer.error());
    uniform = *buffer;
  }
  return c;
}

// Must be called again whenever the slot's view is replaced. If making the group fails, the slot
// keeps its earlier one.
std::expected<void, std::string> Composite::bind(const gpu::Device& device, LayerSlot slot,
                                                 const gpu::TextureView& view) {
  const auto i = static_cast<std::size_t>(slot);
  auto group = made(device.create_bind_group(
                        {kLayerLabel, &group_layout_, {{0, gpu::BufferBinding{&uniforms_[i]}}, {1, &view}, {2, &sampler_}}}),
                    kLayerLabel);
  if (!group) return std::unexpected(group.error());
  groups_[i] = *group;
  return {};
}

// An empty group makes encode skip the slot, even when a record is given for it.
void Composite::unbind(LayerSlot slot) { groups_[static_cast<std::size_t>(slot)] = {}; }

std::expected<void, std::string> Composite::encode(const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                                                   const gpu::TextureView& target, const LayerRecords& layers) const {
  for (std::size_t i = 0; i < kLayerCount; ++i) {
    if (!layers[i] || !groups_[i]) continue;
    // The writes come before the pass is begun, so a failed write returns with no pass left open.
    // Both loops use the same skip test, so a slot that is drawn has had its record written in
    // this call.
    if (auto written = queue.write_buffer(uniforms_[i], 0, layer_uniform_bytes(*layers[i])); !written)
      return std::unexpected(fmt::format("{}: {}", kLayerLabel, written.error().message));
  }
  // Clearing to opaque black means that a frame with no layers comes out black.
  auto pass = encoder.begin_render_pass(
      {kCompositeLabel, {{&target, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 1}}}});
  pass.set_pipeline(pipeline_);
  for (std::size_t i = 0; i < kLayerCount; ++i) {
    if (!layers[i] || !groups_[i]) continue;
    pass.set_bind_group(0, groups_[i]);
    // No vertex buffer is set, so the vertex shader has to produce the triangle's three corners by
    // itself.
    pass.draw(3);
  }
  pass.end();
  return {};
}

}  // namespace renderer
