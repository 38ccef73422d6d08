#include "render/detail/cine/pipelines.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/side_by_side.hpp"

namespace render::cine {
namespace {

using detail::made;
using gpu::ShaderStageBit;
using gpu::TextureFormat;
using gpu::TextureSampleType;

constexpr auto kHdr = TextureFormat::Rgba16Float;
constexpr std::uint64_t kNoFxBytes = 65'536;  // zero fracture data for 2048 vertices
constexpr std::uint64_t kMaterialBytes = 80;

gpu::BindGroupLayoutEntry uniform_entry(std::uint32_t binding, gpu::ShaderStage stages) {
  return {binding, stages, gpu::BufferBindingLayout{gpu::BufferBindingType::Uniform, false, 0}};
}
gpu::BindGroupLayoutEntry storage_entry(std::uint32_t binding, gpu::ShaderStage stages, bool read_only) {
  return {binding, stages,
          gpu::BufferBindingLayout{read_only ? gpu::BufferBindingType::ReadOnlyStorage : gpu::BufferBindingType::Storage,
                                   false, 0}};
}
gpu::BindGroupLayoutEntry sampler_entry(std::uint32_t binding, gpu::ShaderStage stages,
                                        gpu::SamplerBindingType type = gpu::SamplerBindingType::Filtering) {
  return {binding, stages, gpu::SamplerBindingLayout{type}};
}
gpu::BindGroupLayoutEntry texture_entry(std::uint32_t binding, gpu::ShaderStage stages,
                                        TextureSampleType type = TextureSampleType::Float) {
  return {binding, stages, gpu::TextureBindingLayout{type, gpu::TextureViewDimension::D2, false}};
}

using detail::make_layout;

std::string name(Pipeline pipeline) { return std::string(label_of(pipeline)); }

gpu::PipelineLayout make_pipeline_layout(const gpu::Device& device, const std::string& label,
                                         std::vector<const gpu::BindGroupLayout*> groups) {
  return made(device.create_pipeline_layout({label, std::move(groups)}), "pipeline layout " + label);
}

gpu::BindGroupLayout frame_layout(const gpu::Device& device) {
  const gpu::ShaderStage all = ShaderStageBit::Vertex | ShaderStageBit::Fragment | ShaderStageBit::Compute;
  return make_layout(device, "cine frame",
                     {uniform_entry(0, all), storage_entry(1, all, true), sampler_entry(2, all),
                      storage_entry(3, all, true), texture_entry(4, all), sampler_entry(5, all),
                      uniform_entry(6, all)});
}

gpu::BindGroupLayout io_layout(const gpu::Device& device) {
  const gpu::ShaderStage fragment = ShaderStageBit::Fragment;
  std::vector<gpu::BindGroupLayoutEntry> entries{
      texture_entry(0, fragment), texture_entry(1, fragment),
      texture_entry(2, fragment, TextureSampleType::UnfilterableFloat), texture_entry(3, fragment, TextureSampleType::Depth),
      sampler_entry(4, fragment, gpu::SamplerBindingType::Comparison)};
  for (std::uint32_t binding = 5; binding <= 10; ++binding) entries.push_back(texture_entry(binding, fragment));
  entries.push_back(uniform_entry(11, fragment));
  entries.push_back(sampler_entry(12, fragment));
  return make_layout(device, "cine io", std::move(entries));
}

gpu::BindGroupLayout particles_layout(const gpu::Device& device) {
  const gpu::ShaderStage stages = ShaderStageBit::Fragment | ShaderStageBit::Compute;
  return make_layout(device, "cine particles",
                     {texture_entry(0, stages, TextureSampleType::Depth), storage_entry(1, stages, false),
                      storage_entry(2, stages, false), storage_entry(3, stages, false), storage_entry(4, stages, false),
                      storage_entry(5, stages, true)});
}

// The shader modules of every entry point compiled from module `label`.
CineModule assemble(const gpu::Device& device, const CineSources& sources, const std::string& label) {
  CineModule module{label, {}};
  for (const CineCompiled& program : sources.compiled) {
    if (program.module != label) continue;
    module.entries.emplace(std::string(program.entry),
                           made(device.create_shader_module({label, program.spirv}),
                                fmt::format("shader module {} ({})", label, program.entry)));
  }
  return module;
}

gpu::DepthState depth_state(bool write, gpu::CompareFunction compare) {
  return gpu::DepthState{TextureFormat::Depth32Float, write, compare};
}

gpu::DepthState shadow_depth() {
  gpu::DepthState state = depth_state(true, gpu::CompareFunction::LessEqual);
  state.depth_bias = 2;
  state.depth_bias_slope_scale = 2.0f;
  state.depth_bias_clamp = 0.0f;
  return state;
}

gpu::Sampler make_sampler(const gpu::Device& device, gpu::SamplerDescriptor d) {
  const std::string what = "sampler " + d.label;
  return made(device.create_sampler(d), what);
}

gpu::SamplerDescriptor clamped_linear(std::string label) {
  gpu::SamplerDescriptor d;
  d.label = std::move(label);
  d.mag_filter = d.min_filter = gpu::FilterMode::Linear;
  d.mipmap_filter = gpu::FilterMode::Nearest;
  return d;
}

GpuImage depth_dummy(const gpu::Device& device) {
  return detail::make_target(device, "cine dummy depth", 1, 1, 1, TextureFormat::Depth32Float,
                             gpu::TextureUsageBit::TextureBinding);
}

// A 1x1 Rgba16Float image of zeros: a missing material texture reads as
// nothing rather than as whatever memory the image was given.
GpuImage zero_colour_image(const gpu::Device& device, const std::string& label) {
  using enum gpu::TextureUsageBit;
  GpuImage image = detail::make_target(device, label, 1, 1, 1, kHdr, TextureBinding | CopyDst);
  const std::array<std::uint16_t, 4> zeros{};
  made(device.get_queue().write_texture({&image.texture}, std::as_bytes(std::span(zeros)), {0, 8, std::nullopt},
                                        {1, 1, 1}),
       label);
  return image;
}

gpu::Buffer zero_buffer(const gpu::Device& device, const std::string& label, gpu::BufferUsage usage,
                        std::uint64_t bytes) {
  const std::vector<std::byte> zeros(bytes);
  return detail::buffer_with(device, label, usage, zeros);
}

}  // namespace

const gpu::ShaderModule* CineModule::find(std::string_view name) const {
  const auto found = entries.find(name);
  return found == entries.end() ? nullptr : &found->second;
}

const gpu::ShaderModule& CineModule::entry(std::string_view name) const {
  const gpu::ShaderModule* module = find(name);
  if (module == nullptr) base::panic(fmt::format("shader module {} has no entry point {}", label, name));
  return *module;
}

Pipeline pipeline_labelled(std::string_view label) {
  for (std::size_t i = 0; i < kPipelineLabels.size(); ++i) {
    if (kPipelineLabels[i] == label) return static_cast<Pipeline>(i);
  }
  base::panic(fmt::format("no cinematic pipeline {}", label));
}

const gpu::RenderPipeline& CinePipelines::pipeline(Pipeline name) const {
  const std::string_view label = label_of(name);
  for (const auto& [made_as, pipeline] : render_pipelines) {
    if (made_as == label) return pipeline;
  }
  base::panic(fmt::format("no cinematic pipeline {}", label));
}

namespace blend {
namespace {
gpu::BlendState both(gpu::BlendOperation operation, gpu::BlendFactor source, gpu::BlendFactor destination) {
  const gpu::BlendComponent component{operation, source, destination};
  return {component, component};
}
}  // namespace
gpu::BlendState premultiplied() {
  return both(gpu::BlendOperation::Add, gpu::BlendFactor::One, gpu::BlendFactor::OneMinusSrcAlpha);
}
gpu::BlendState additive() { return both(gpu::BlendOperation::Add, gpu::BlendFactor::One, gpu::BlendFactor::One); }
gpu::BlendState min() { return both(gpu::BlendOperation::Min, gpu::BlendFactor::One, gpu::BlendFactor::One); }
gpu::BlendState max() { return both(gpu::BlendOperation::Max, gpu::BlendFactor::One, gpu::BlendFactor::One); }
}  // namespace blend

std::vector<gpu::VertexBufferLayout> world_vertex_layout() {
  using gpu::VertexFormat;
  return {{24, gpu::VertexStepMode::Vertex, {{VertexFormat::Float32x3, 0, 0}, {VertexFormat::Float32x3, 12, 1}}},
          {96,
           gpu::VertexStepMode::Instance,
           {{VertexFormat::Float32x4, 0, 2},
            {VertexFormat::Float32x4, 16, 3},
            {VertexFormat::Float32x4, 32, 4},
            {VertexFormat::Float32x4, 48, 5},
            {VertexFormat::Float32x4, 64, 6},
            {VertexFormat::Float32x4, 80, 7}}}};
}

std::vector<gpu::VertexBufferLayout> model_vertex_layout() {
  using gpu::VertexFormat;
  auto layout = world_vertex_layout();
  layout[0] = {32,
               gpu::VertexStepMode::Vertex,
               {{VertexFormat::Float32x3, 0, 0}, {VertexFormat::Float32x3, 12, 1}, {VertexFormat::Float32x2, 24, 8}}};
  layout.push_back(
      {32, gpu::VertexStepMode::Vertex, {{VertexFormat::Float32x4, 0, 9}, {VertexFormat::Float32x4, 16, 10}}});
  return layout;
}

std::vector<gpu::VertexBufferLayout> wire_vertex_layout() {
  gpu::VertexBufferLayout layout{80, gpu::VertexStepMode::Instance, {}};
  for (std::uint32_t location = 0; location < 5; ++location) {
    layout.attributes.push_back({gpu::VertexFormat::Float32x4, 16ull * location, location});
  }
  return {layout};
}

std::expected<gpu::RenderPipeline, std::string> create_pipeline(const gpu::Device& device,
                                                                const CinePipelineDesc& desc) {
  const auto program = [&](const std::string& entry) -> std::expected<const gpu::ShaderModule*, std::string> {
    const gpu::ShaderModule* module = desc.module->find(entry);
    if (module == nullptr) {
      return std::unexpected(fmt::format("pipeline {}: no entry point {} in {}", desc.label, entry, desc.module->label));
    }
    return module;
  };
  gpu::RenderPipelineDescriptor d;
  d.label = desc.label;
  d.layout = desc.layout;
  const auto vertex = program(desc.vertex_entry);
  if (!vertex) return std::unexpected(vertex.error());
  d.vertex = {*vertex, "main", desc.buffers};
  d.depth = desc.depth;
  if (desc.fragment_entry) {
    const auto fragment_program = program(*desc.fragment_entry);
    if (!fragment_program) return std::unexpected(fragment_program.error());
    gpu::FragmentState fragment{*fragment_program, "main", {}};
    for (const CineTarget& target : desc.targets) {
      fragment.targets.push_back({target.format, target.blend, gpu::ColorWriteBit::All});
    }
    d.fragment = std::move(fragment);
  }
  auto pipeline = device.create_render_pipeline(d);
  if (!pipeline) return std::unexpected(fmt::format("pipeline {}: {}", desc.label, pipeline.error().message));
  return std::move(*pipeline);
}

namespace {

void make_rows(const gpu::Device& device, CinePipelines& set, std::vector<CinePipelineDesc> rows) {
  auto pipelines = detail::side_by_side<gpu::RenderPipeline>(
      rows.size(), [&](std::size_t i) { return create_pipeline(device, rows[i]); });
  for (std::size_t i = 0; i < rows.size(); ++i) set.render_pipelines.emplace_back(rows[i].label, made(std::move(pipelines[i])));
}

void make_vfx(const gpu::Device& device, const CineSources& sources, CinePipelines& set) {
  const gpu::ShaderStage drawn = ShaderStageBit::Vertex | ShaderStageBit::Fragment;
  const gpu::ShaderStage fragment = ShaderStageBit::Fragment;
  set.vfx_frame_layout = make_layout(device, "vfx frame",
                                     {uniform_entry(0, drawn), storage_entry(1, drawn, true), texture_entry(2, fragment),
                                      texture_entry(3, fragment, TextureSampleType::UnfilterableFloat),
                                      sampler_entry(4, fragment)});
  set.vfx_atlas_layout = make_layout(device, "vfx atlas", {texture_entry(0, fragment)});
  set.vfx_module = assemble(device, sources, "vfx");
  set.vfx = make_pipeline_layout(device, "vfx", {&set.vfx_frame_layout, &set.vfx_atlas_layout});
  const CineModule* vfx = &set.vfx_module;
  make_rows(device, set,
            {{name(Pipeline::VfxDraw), vfx, &set.vfx, "vs_quad", "fs_vfx", {},
              {{kHdr, cine::blend::premultiplied()}, {TextureFormat::R16Float, cine::blend::min()}}, std::nullopt},
             {name(Pipeline::VfxCopy), vfx, &set.vfx, "vs_full", "fs_copy", {}, {{kHdr, std::nullopt}}, std::nullopt}});
  set.vfx_linear = make_sampler(device, clamped_linear("vfx linear"));
}

void make_inner(const gpu::Device& device, const CineSources& sources, CinePipelines& set) {
  set.inner_module = assemble(device, sources, "inner light");
  const gpu::ShaderStage drawn = ShaderStageBit::Vertex | ShaderStageBit::Fragment;
  set.inner_layout = make_layout(device, "inner light",
                                 {uniform_entry(0, drawn), texture_entry(1, drawn), texture_entry(2, drawn),
                                  texture_entry(3, drawn), texture_entry(4, drawn, TextureSampleType::UnfilterableFloat)});
  set.inner = make_pipeline_layout(device, {}, {&set.frame_layout, &set.io_layout, &set.inner_layout});
  const CineModule* inner = &set.inner_module;
  const gpu::PipelineLayout* layout = &set.inner;
  make_rows(device, set,
            {{name(Pipeline::InnerOpen), inner, layout, "vs_model", "fs_open", model_vertex_layout(),
              {{TextureFormat::Rg16Float, cine::blend::max()}}, std::nullopt},
             {name(Pipeline::InnerShaft), inner, layout, "vs_il_full", "fs_shaft", {}, {{TextureFormat::R16Float, std::nullopt}},
              std::nullopt},
             {name(Pipeline::InnerComp), inner, layout, "vs_il_full", "fs_comp", {}, {{kHdr, std::nullopt}}, std::nullopt},
             {name(Pipeline::InnerDust), inner, layout, "vs_dust", "fs_dust", {}, {{kHdr, cine::blend::additive()}}, std::nullopt}});
}

void make_geometry(const gpu::Device& device, CinePipelines& set) {
  using gpu::CompareFunction;
  const CineModule* geom = &set.geom_module;
  const CineModule* post = &set.post_module;
  const gpu::PipelineLayout* layout = &set.geometry;
  const std::vector<CineTarget> replace{{kHdr, std::nullopt}};
  const std::vector<CineTarget> additive{{kHdr, cine::blend::additive()}};
  const auto write_less = depth_state(true, CompareFunction::Less);
  const auto write_less_equal = depth_state(true, CompareFunction::LessEqual);
  const auto test = depth_state(false, CompareFunction::LessEqual);
  const auto overlay = depth_state(false, CompareFunction::Always);
  make_rows(device, set,
            {{name(Pipeline::Shadow), geom, layout, "vs_shadow", std::nullopt, world_vertex_layout(), {}, shadow_depth()},
             {name(Pipeline::ShadowModel), geom, layout, "vs_shadow_model", std::nullopt, model_vertex_layout(), {}, shadow_depth()},
             {name(Pipeline::GeomModel), geom, layout, "vs_model", "fs_model", model_vertex_layout(), replace, write_less},
             {name(Pipeline::Wire), geom, layout, "vs_wire", "fs_wire", wire_vertex_layout(), additive, test}});
  set.world_pipelines = made(collect_cine_items(device, set.geom_module, set.geometry));
  make_rows(device, set,
            {{name(Pipeline::BgGrid), geom, layout, "vs_bggrid", "fs_bggrid", {}, additive, write_less_equal},
             {name(Pipeline::Eyes), geom, layout, "vs_eye", "fs_eye", {}, replace, write_less},
             {name(Pipeline::WireXray), geom, layout, "vs_wire", "fs_wire", wire_vertex_layout(), additive, overlay},
             {name(Pipeline::WireBurst), geom, layout, "vs_wire", "fs_wire", wire_vertex_layout(), additive, write_less_equal},
             {name(Pipeline::WireLate), geom, layout, "vs_wire_late", "fs_wire", wire_vertex_layout(), additive, test},
             {name(Pipeline::WireLateXray), geom, layout, "vs_wire_late", "fs_wire", wire_vertex_layout(), additive, overlay},
             {name(Pipeline::WireGlow), geom, layout, "vs_wire", "fs_wire_glow", wire_vertex_layout(), additive, std::nullopt},
             {name(Pipeline::GlowH), post, layout, "vs_full", "fs_glow_h", {}, replace, std::nullopt},
             {name(Pipeline::GlowV), post, layout, "vs_full", "fs_glow_v", {}, replace, std::nullopt},
             {name(Pipeline::Geom), geom, layout, "vs_geom", "fs_geom", world_vertex_layout(), replace, write_less},
             {name(Pipeline::Sky), geom, layout, "vs_sky", "fs_sky", {}, replace, test}});
  set.splat = made(device.create_compute_pipeline(
                       {"cine splat", &set.particles, &set.particles_module.entry("cs_splat"), "main"}),
                   "pipeline cine splat");
  const CineModule* particles = &set.particles_module;
  std::vector<CinePipelineDesc> rows{{name(Pipeline::Resolve), particles, &set.particles, "vs_resolve", "fs_resolve", {},
                         {{kHdr, cine::blend::additive()}, {TextureFormat::R32Float, std::nullopt}}, std::nullopt}};
  const std::pair<Pipeline, const char*> post_passes[] = {
      {Pipeline::Fog, "fs_fog"},           {Pipeline::FogBlurH, "fs_fog_blur_h"}, {Pipeline::FogBlurV, "fs_fog_blur_v"},
      {Pipeline::Compose, "fs_compose"},   {Pipeline::Taa, "fs_taa"},               {Pipeline::Dof, "fs_dof"}};
  for (const auto& [label, fragment] : post_passes) {
    rows.push_back({name(label), post, layout, "vs_full", fragment, {}, replace, std::nullopt});
  }
  rows.push_back({name(Pipeline::DofSeed), post, layout, "vs_full", "fs_dof_seed", {}, {{TextureFormat::R16Float, std::nullopt}},
                  std::nullopt});
  const std::pair<Pipeline, const char*> tail[] = {
      {Pipeline::MotionBlur, "fs_mblur"}, {Pipeline::Prefilter, "fs_prefilter"}, {Pipeline::Down, "fs_down"}};
  for (const auto& [label, fragment] : tail) {
    rows.push_back({name(label), post, layout, "vs_full", fragment, {}, replace, std::nullopt});
  }
  rows.push_back({name(Pipeline::Up), post, layout, "vs_full", "fs_up", {}, additive, std::nullopt});
  rows.push_back({name(Pipeline::Tonemap), post, layout, "vs_full", "fs_tonemap", {}, replace, std::nullopt});
  make_rows(device, set, std::move(rows));
}

void make_samplers_and_dummies(const gpu::Device& device, CinePipelines& set) {
  set.linear = make_sampler(device, clamped_linear({}));
  gpu::SamplerDescriptor shadow = clamped_linear({});
  shadow.compare = gpu::CompareFunction::LessEqual;
  set.shadow = make_sampler(device, shadow);
  gpu::SamplerDescriptor material = clamped_linear("cine material");
  material.address_mode_u = material.address_mode_v = gpu::AddressMode::Repeat;
  material.mipmap_filter = gpu::FilterMode::Linear;
  material.max_anisotropy = 16;
  set.material = make_sampler(device, material);
  gpu::SamplerDescriptor environment = clamped_linear("cine environment");
  environment.address_mode_u = gpu::AddressMode::Repeat;
  environment.mipmap_filter = gpu::FilterMode::Linear;
  set.environment = make_sampler(device, environment);
  set.dummy_material = zero_buffer(device, "cine dummy material", gpu::BufferUsageBit::Uniform, kMaterialBytes);
  set.dummy = zero_colour_image(device, "cine dummy");
  set.dummy_depth = depth_dummy(device);
}

}  // namespace

std::expected<CinePipelines, std::string> build_cine_pipelines(const gpu::Device& device,
                                                              const CineSources& sources) {
  return detail::guarded([&] {
    CinePipelines set;
    set.frame_layout = frame_layout(device);
    set.io_layout = io_layout(device);
    set.particles_layout = particles_layout(device);
    set.geometry = make_pipeline_layout(device, {}, {&set.frame_layout, &set.io_layout});
    set.particles = make_pipeline_layout(device, {}, {&set.frame_layout, &set.particles_layout});

    set.geom_module = assemble(device, sources, "cine geom");
    set.particles_module = assemble(device, sources, "cine particles");
    set.post_module = assemble(device, sources, "cine post");

    const WorldSurface surface = build_world_surface();
    set.vertices = detail::buffer_with(device, "cine vb", gpu::BufferUsageBit::Vertex,
                                       std::as_bytes(std::span(surface.vertices)));
    set.indices = detail::buffer_with(device, "cine ib", gpu::BufferUsageBit::Index,
                                      std::as_bytes(std::span(surface.indices)));
    set.shape_draws = surface.draws;
    set.no_fx = zero_buffer(device, "cine no fx", gpu::BufferUsageBit::Vertex, kNoFxBytes);

    set.skinning = made(skinning_pipeline(device));
    make_vfx(device, sources, set);
    make_inner(device, sources, set);
    make_geometry(device, set);
    make_samplers_and_dummies(device, set);
    return set;
  });
}

}  // namespace render::cine
