/*
 * Builds a render pipeline that blends premultiplied pixels over its target, from a vertex and a
 * fragment shader given as code words. The first step that fails ends the work with its error.
 */
#include "renderer/pipeline_parts.hpp"

#include "renderer/gpu_result.hpp"

namespace renderer {

std::expected<gpu::RenderPipeline, std::string> premultiplied_pipeline(const gpu::Device& device,
                                                                       const std::string& label,
                                                                       const gpu::PipelineLayout& layout,
                                                                       std::span<const std::uint32_t> vertex_code,
                                                                       std::span<const std::uint32_t> fragment_code,
                                                                       gpu::TextureFormat format) {
  auto vertex = made(device.create_shader_module({label, vertex_code}), label);
  if (!vertex) return std::unexpected(vertex.error());
  auto fragment = made(device.create_shader_module({label, fragment_code}), label);
  if (!fragment) return std::unexpected(fragment.error());
  using gpu::BlendFactor;
  // The source is added as it is and the target scaled by 1 - alpha: 0.5 at alpha 0.5 over 0.4
  // gives 0.5 + 0.4 * 0.5 = 0.7. Scaling the source by alpha too would darken it twice.
  const gpu::BlendComponent premultiplied{gpu::BlendOperation::Add, BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
  gpu::RenderPipelineDescriptor d;
  d.label = label;
  d.layout = &layout;
  // The descriptor holds addresses, so layout and both modules must live until the pipeline is
  // created.
  d.vertex = {&*vertex, "main", {}};
  d.fragment = gpu::FragmentState{
      &*fragment, "main", {{format, gpu::BlendState{premultiplied, premultiplied}, gpu::ColorWriteBit::All}}};
  return made(device.create_render_pipeline(d), label);
}

}  // namespace renderer
