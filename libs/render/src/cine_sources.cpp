// The shader programs of the cinematic path and the neighbouring pieces the
// pipeline set is made of: the world shapes, the world pipelines and the
// skinning pipeline. Until the cinematic programs are written, each entry
// point is a stand-in of its interface (the bindings, vertex inputs and
// colour outputs its pipelines name) that draws nothing, so that the whole
// set is created and checked against its layouts.
#include <fmt/format.h>

#include "creation.hpp"
#include "render/cine_pipelines.hpp"
#include "render_shaders/cine.hpp"

namespace show_render {

namespace cs = cine_shaders;

// Fills lists that pair an entry point name with a program. Several names may share one program,
// as vs_shadow and vs_geom do, since the name and not the program tells entries apart.
CineSources CineSources::builtin() {
  CineSources s;
  s.geom = {{"vs_shadow", cs::cine_world_vert()},     {"vs_shadow_model", cs::cine_model_vert()},
            {"vs_model", cs::cine_model_vert()},      {"fs_model", cs::cine_geom_frag()},
            {"vs_wire", cs::cine_wire_vert()},        {"vs_wire_late", cs::cine_wire_vert()},
            {"fs_wire", cs::cine_geom_frag()},        {"fs_wire_glow", cs::cine_geom_frag()},
            {"vs_geom", cs::cine_world_vert()},       {"fs_geom", cs::cine_geom_frag()},
            {"vs_sky", cs::cine_bare_vert()},         {"fs_sky", cs::cine_geom_frag()}};
  s.bggrid = {{"vs_bggrid", cs::cine_bare_vert()}, {"fs_bggrid", cs::cine_geom_frag()}};
  s.eyes = {{"vs_eye", cs::cine_bare_vert()}, {"fs_eye", cs::cine_geom_frag()}};
  // These names must match the ones collect_cine_items puts together from "vs_" or "fs_" and the
  // kind.
  s.worlds = {{"vs_tunnel", cs::cine_bare_vert()}, {"fs_tunnel", cs::cine_geom_frag()},
              {"vs_prism", cs::cine_bare_vert()},  {"fs_prism", cs::cine_geom_frag()},
              {"vs_march", cs::cine_bare_vert()},  {"fs_march", cs::cine_geom_frag()}};
  s.particles = {{"cs_splat", cs::cine_splat_comp()},
                 {"vs_resolve", cs::cine_bare_vert()},
                 {"fs_resolve", cs::cine_resolve_frag()}};
  s.post = {{"vs_full", cs::cine_bare_vert()}};
  // The fourteen fragment entries share one program, so with vs_full the list has fifteen entries.
  for (const char* fragment : {"fs_fog", "fs_fog_blur_h", "fs_fog_blur_v", "fs_compose", "fs_taa", "fs_dof_seed",
                               "fs_dof", "fs_mblur", "fs_prefilter", "fs_down", "fs_up", "fs_tonemap", "fs_glow_h",
                               "fs_glow_v"}) {
    s.post.push_back({fragment, cs::cine_geom_frag()});
  }
  // The name vs_full also occurs in the post list with another program: a name identifies an entry
  // within its own list, not across the lists.
  s.vfx = {{"vs_quad", cs::vfx_vert()},
           {"fs_vfx", cs::vfx_draw_frag()},
           {"vs_full", cs::vfx_vert()},
           {"fs_copy", cs::vfx_copy_frag()}};
  s.inner = {{"vs_il_full", cs::cine_bare_vert()}, {"fs_open", cs::cine_inner_frag()},
             {"fs_shaft", cs::cine_inner_frag()},  {"fs_comp", cs::cine_inner_frag()},
             {"vs_dust", cs::cine_bare_vert()},    {"fs_dust", cs::cine_inner_frag()}};
  return s;
}

// Ignores its argument and returns a value-initialised surface.
WorldSurface build_world_surface(float) { return {}; }

// Inside the lambda, made unwraps a creation result and guarded hands a failure back as the error
// string, so the steps can be written without checks between them.
std::expected<SkinningPipeline, std::string> skinning_pipeline(const gpu::Device& device) {
  return detail::guarded([&] {
    using detail::made;
    std::vector<gpu::BindGroupLayoutEntry> entries;
    for (std::uint32_t binding = 0; binding < 5; ++binding) {
      // Bindings 0, 1 and 2 are read-only inputs; 3 and 4 can be written by the shader. The bind
      // group has to supply its buffers in this order.
      const auto type = binding < 3 ? gpu::BufferBindingType::ReadOnlyStorage : gpu::BufferBindingType::Storage;
      entries.push_back({binding, gpu::ShaderStageBit::Compute, gpu::BufferBindingLayout{type, false, 0}});
    }
    SkinningPipeline skin;
    // The layout is stored in the result because bind groups for this pipeline need it. The shader
    // module and the pipeline layout are locals used just to create the pipeline.
    skin.layout = made(device.create_bind_group_layout({"skin", std::move(entries)}), "bind group layout skin");
    auto module = made(device.create_shader_module({"skin", cs::skin_comp()}), "shader module skin");
    auto layout = made(device.create_pipeline_layout({"skin", {&skin.layout}}), "pipeline layout skin");
    skin.pipeline = made(device.create_compute_pipeline({"skin", &layout, &module, "main"}), "pipeline skin");
    return skin;
  });
}

// The result follows the order tunnel, prism, march, so a position in it stands for a kind. The
// first failure returns its error and drops the pipelines made so far.
std::expected<std::vector<gpu::RenderPipeline>, std::string> collect_cine_items(const gpu::Device& device,
                                                                               const CineModule& geom,
                                                                               const gpu::PipelineLayout& layout) {
  std::vector<gpu::RenderPipeline> pipelines;
  for (const char* kind : {"tunnel", "prism", "march"}) {
    const std::string vertex = fmt::format("vs_{}", kind);
    // The vertex entry name doubles as the pipeline label. The pipelines test and write depth, and
    // LessEqual lets a fragment at equal depth through.
    auto pipeline = create_pipeline(
        device, {vertex, &geom, &layout, vertex, fmt::format("fs_{}", kind), {}, {{gpu::TextureFormat::Rgba16Float, {}}},
                 gpu::DepthState{gpu::TextureFormat::Depth32Float, true, gpu::CompareFunction::LessEqual}});
    if (!pipeline) return std::unexpected(pipeline.error());
    pipelines.push_back(std::move(*pipeline));
  }
  return pipelines;
}

}  // namespace show_render
