/*
 * Draws a full-screen image onto an output target, either as the presented picture or as a clip
 * layer. output_pipeline picks shader and blending from the kind and keeps the pipeline in a
 * cache; draw_fullscreen then records one pass with it. For the kinds that blend by a constant,
 * the two must be used together with care: the pipeline names the constant, but its value is set
 * in the pass.
 */
#include "render/detail/classic/output_stage.hpp"

#include <algorithm>

#include "render/detail/creation.hpp"

namespace render::classic {
namespace {

using gpu::BlendFactor;
using gpu::BlendOperation;

gpu::BlendComponent add(BlendFactor src, BlendFactor dst) { return {BlendOperation::Add, src, dst}; }

// No blend state means the source replaces the target, as for Present.
std::optional<gpu::BlendState> blend_of(OutKind kind) {
  // Clip layers come premultiplied and leave the target's alpha as it was.
  const auto keep_alpha = add(BlendFactor::Zero, BlendFactor::One);
  switch (kind.tag) {
    case OutKind::Tag::Present: return std::nullopt;
    case OutKind::Tag::PresentAdd: {
      auto c = add(BlendFactor::Constant, BlendFactor::One);
      return gpu::BlendState{c, c};
    }
    case OutKind::Tag::PresentMix: {
      // Crossfade by the blend constant: 0.25 gives a quarter of the source plus three quarters of
      // the target.
      auto c = add(BlendFactor::Constant, BlendFactor::OneMinusConstant);
      return gpu::BlendState{c, c};
    }
    case OutKind::Tag::Clip:
      switch (kind.blend) {
        case ClipBlend::Over: return gpu::BlendState{add(BlendFactor::One, BlendFactor::OneMinusSrcAlpha), keep_alpha};
        case ClipBlend::Add: return gpu::BlendState{add(BlendFactor::One, BlendFactor::One), keep_alpha};
        // Source plus target times (1 - source): 0.5 over 0.5 gives 0.75, and values from 0 to 1
        // stay in that range.
        case ClipBlend::Screen: return gpu::BlendState{add(BlendFactor::One, BlendFactor::OneMinusSrc), keep_alpha};
      }
  }
  return std::nullopt;
}

}  // namespace

void draw_fullscreen(gpu::CommandEncoder& encoder, const gpu::TextureView& view, const Load& load,
                     const gpu::RenderPipeline& pipeline, const gpu::BindGroup& group,
                     std::optional<double> blend_constant,
                     const std::optional<gpu::PassTimestampWrites>& timestamps) {
  gpu::RenderPassColorAttachment attachment{&view, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}};
  // A colour in the variant clears the target first; otherwise its contents are loaded, which the
  // blending kinds need.
  if (const auto* clear = std::get_if<gpu::Color>(&load)) {
    attachment.load_op = gpu::LoadOp::Clear;
    attachment.clear_value = *clear;
  }
  auto pass = encoder.begin_render_pass({{}, {attachment}, std::nullopt, timestamps});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  // PresentAdd and PresentMix take their strength from this value, the same in all four channels.
  if (blend_constant) pass.set_blend_constant({*blend_constant, *blend_constant, *blend_constant, *blend_constant});
  // Three vertices without a vertex buffer: the shader derives one covering triangle from the
  // vertex index.
  pass.draw(3, 1);
  pass.end();
}

std::expected<gpu::RenderPipeline, std::string> output_pipeline(ScenePipelines& pipelines, const gpu::Device& device,
                                                                OutKind kind, gpu::TextureFormat format) {
  const OutputKey key{kind, format};
  // The format belongs to the key because a pipeline fits just the target format it was made for.
  // A linear search is enough for a handful of kinds and formats.
  auto cached = std::find_if(pipelines.output_cache.begin(), pipelines.output_cache.end(),
                             [&](const auto& entry) { return entry.first == key; });
  if (cached != pipelines.output_cache.end()) return cached->second;

  const auto& module = pipelines.present_module;
  gpu::RenderPipelineDescriptor d;
  d.label = "out";
  d.layout = &pipelines.output_layout;
  d.vertex = {&module.vertex, "main", {}};
  d.fragment = gpu::FragmentState{kind.tag == OutKind::Tag::Clip ? &module.clip : &module.present,
                                  "main",
                                  {{format, blend_of(kind), gpu::ColorWriteBit::All}}};
  auto pipeline = device.create_render_pipeline(d);
  // A failure isn't cached, so a later call with the same key tries again.
  if (!pipeline) return std::unexpected("output pipeline: " + pipeline.error().message);
  pipelines.output_cache.emplace_back(key, *pipeline);
  return *pipeline;
}

}  // namespace render::classic
