/*
 * Builds the shader modules and pipelines that draw text from the compiled programs in the binary.
 * The vertex layout and module loader also serve the site's pipeline, so changes to them reach
 * both. In both pipelines here the text's bind group sits at index 2, after two groups supplied by
 * the cine layouts.
 */
#include <fmt/format.h>

#include "render/detail/cine/sources.hpp"
#include "render/detail/cine/text/layer.hpp"
#include "render/detail/cine/text/modules.hpp"
#include "render/detail/creation.hpp"

namespace render::cine::text {

using detail::made;

// Makes a separate shader module for each entry whose module name equals the label. An unknown
// label is no error here: it gives a module without entries.
std::expected<CineModule, std::string> text_module(const gpu::Device& device, std::string_view label) {
  return detail::guarded([&] {
    CineModule module{std::string(label), {}};
    for (const CineCompiled& program : cine::build::compiled()) {
      if (program.module != label) continue;
      module.entries.emplace(std::string(program.entry),
                             made(device.create_shader_module({std::string(label), program.spirv}),
                                  fmt::format("shader module {} ({})", label, program.entry)));
    }
    return module;
  });
}

std::vector<gpu::VertexBufferLayout> text_vertex_layout() {
  using gpu::VertexFormat;
  // Three vectors of 16 bytes make the stride of 48, at shader locations 0 to 2. This has to agree
  // with the TVertex bytes that TextLayer::upload copies unchanged.
  return {{48,
           gpu::VertexStepMode::Vertex,
           {{VertexFormat::Float32x4, 0, 0}, {VertexFormat::Float32x4, 16, 1}, {VertexFormat::Float32x4, 32, 2}}}};
}

std::expected<TextPipelines, std::string> text_pipelines(const gpu::Device& device, const CineLayouts& layouts,
                                                         const gpu::BindGroupLayout& text_layout) {
  return detail::guarded([&] {
    const CineModule geom = made(text_module(device, "text geom"));
    const CineModule particles = made(text_module(device, "text particles"));
    const auto geometry_layout = made(
        device.create_pipeline_layout({"text geom", {layouts.frame, layouts.geometry, &text_layout}}),
        "pipeline layout text geom");
    const auto particle_layout = made(
        device.create_pipeline_layout({"text particles", {layouts.frame, layouts.particles, &text_layout}}),
        "pipeline layout text particles");
    // The colour and depth formats must equal those of the pass the letters are drawn in;
    // CineTargets makes its hdr and depth images in the same two formats.
    TextPipelines out{
        made(create_pipeline(device, {"text geom",
                                      &geom,
                                      &geometry_layout,
                                      "vs_text",
                                      "fs_text",
                                      text_vertex_layout(),
                                      {{gpu::TextureFormat::Rgba16Float, {}}},
                                      gpu::DepthState{gpu::TextureFormat::Depth32Float, true,
                                                      gpu::CompareFunction::Less}})),
        made(device.create_compute_pipeline(
                 {"text particles", &particle_layout, &particles.entry("cs_text"), "main"}),
             "pipeline text particles")};
    return out;
  });
}

}  // namespace render::cine::text
