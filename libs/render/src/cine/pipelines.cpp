/*
 * Builds the lasting GPU objects of the cinematic renderer: layouts, samplers, shared buffers,
 * dummy resources, shader modules and pipelines. The stages depend on each other: layouts and
 * module labels come first, then the shader programs, matched to modules by label, then the
 * pipelines, compiled side by side from the recipe table. Failures while building come back as
 * error values, whereas looking up a missing entry point or pipeline by name panics. The vertex
 * layouts defined here must agree with the slots and strides that the draw functions bind.
 */
#include "render/detail/cine/pipelines.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "base/panic.hpp"
#include "render/detail/cine/pass_table.hpp"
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

// No dynamic offset, and a minimum size of 0, which puts off the check of the buffer's size
// against the shader until it is used.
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

// A layout's position in the list is its group index in the shaders and in set_bind_group, so
// reordering the list breaks both.
gpu::PipelineLayout make_pipeline_layout(const gpu::Device& device, const std::string& label,
                                         std::vector<const gpu::BindGroupLayout*> groups) {
  return made(device.create_pipeline_layout({label, std::move(groups)}), "pipeline layout " + label);
}

// Group 0 of the geometry, particle and inner light pipelines alike, hence visible to all three
// stages. The storage buffers are read-only because a vertex stage may not have writable ones.
gpu::BindGroupLayout frame_layout(const gpu::Device& device) {
  const gpu::ShaderStage all = ShaderStageBit::Vertex | ShaderStageBit::Fragment | ShaderStageBit::Compute;
  return make_layout(device, "cine frame",
                     {uniform_entry(0, all), storage_entry(1, all, true), sampler_entry(2, all),
                      storage_entry(3, all, true), texture_entry(4, all), sampler_entry(5, all),
                      uniform_entry(6, all)});
}

// Group 1 of the drawing pipelines, seen by the fragment stage. A bind group must fill all 13
// bindings, even those a given shader does not read.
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

// The vertex stage is left out because four of the buffers are writable storage, which it may not
// see.
gpu::BindGroupLayout particles_layout(const gpu::Device& device) {
  const gpu::ShaderStage stages = ShaderStageBit::Fragment | ShaderStageBit::Compute;
  return make_layout(device, "cine particles",
                     {texture_entry(0, stages, TextureSampleType::Depth), storage_entry(1, stages, false),
                      storage_entry(2, stages, false), storage_entry(3, stages, false), storage_entry(4, stages, false),
                      storage_entry(5, stages, true)});
}

// The modules' programs, every entry point of each made side by side: the
// GPU layer checks each program whole before the driver sees it, which adds
// up over a hundred programs.
void assemble(const gpu::Device& device, const CineSources& sources, std::span<CineModule* const> modules) {
  struct Program {
    CineModule* module;
    const CineCompiled* compiled;
  };
  std::vector<Program> programs;
  for (const CineCompiled& compiled : sources.compiled) {
    for (CineModule* module : modules) {
      // Matched by label, so the labels must be set before this runs. A compiled program whose
      // module is not in the list is passed over, which lets a caller load just some of the
      // modules.
      if (compiled.module == module->label) programs.push_back({module, &compiled});
    }
  }
  auto made_modules = detail::side_by_side<gpu::ShaderModule>(programs.size(), [&](std::size_t i) {
    const Program& program = programs[i];
    // Turns a failure into a value inside the job, so it is carried back to the calling thread and
    // raised there by made.
    return detail::guarded([&] {
      return made(device.create_shader_module({program.module->label, program.compiled->spirv}),
                  fmt::format("shader module {} ({})", program.module->label, program.compiled->entry));
    });
  });
  // The maps are filled after the parallel part, on one thread, since several programs can belong
  // to the same module and would write to the same map.
  for (std::size_t i = 0; i < programs.size(); ++i) {
    programs[i].module->entries.emplace(std::string(programs[i].compiled->entry), made(std::move(made_modules[i])));
  }
}

gpu::DepthState depth_state(bool write, gpu::CompareFunction compare) {
  return gpu::DepthState{TextureFormat::Depth32Float, write, compare};
}

// The bias moves stored depths slightly away from the light, more on steep slopes, so that a lit
// surface does not shadow itself through rounding. A clamp of 0 sets no limit on the bias.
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

// The address modes stay at the descriptor's defaults; samplers that repeat change them after this
// call. Filtering between mip levels is off unless a caller turns it on.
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
  // Eight bytes per row: one texel of four 16-bit channels. The write needs the CopyDst usage
  // given above.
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

// Null for an unknown name, for callers such as create_pipeline that report the error themselves;
// entry panics instead.
const gpu::ShaderModule* CineModule::find(std::string_view name) const {
  const auto found = entries.find(name);
  return found == entries.end() ? nullptr : &found->second;
}

const gpu::ShaderModule& CineModule::entry(std::string_view name) const {
  const gpu::ShaderModule* module = find(name);
  if (module == nullptr) base::panic(fmt::format("shader module {} has no entry point {}", label, name));
  return *module;
}

// The position of a label in kPipelineLabels is the value of its enumerator, so the two must be
// kept in the same order.
Pipeline pipeline_labelled(std::string_view label) {
  for (std::size_t i = 0; i < kPipelineLabels.size(); ++i) {
    if (kPipelineLabels[i] == label) return static_cast<Pipeline>(i);
  }
  base::panic(fmt::format("no cinematic pipeline {}", label));
}

// Searches by label, so a set whose pipelines have not been made yet panics here rather than
// returning an empty one.
const gpu::RenderPipeline& CinePipelines::pipeline(Pipeline name) const {
  const std::string_view label = label_of(name);
  for (const auto& [made_as, pipeline] : render_pipelines) {
    if (made_as == label) return pipeline;
  }
  base::panic(fmt::format("no cinematic pipeline {}", label));
}

namespace blend {
namespace {
// Uses one rule for colour and alpha alike.
gpu::BlendState both(gpu::BlendOperation operation, gpu::BlendFactor source, gpu::BlendFactor destination) {
  const gpu::BlendComponent component{operation, source, destination};
  return {component, component};
}
}  // namespace
// The source colour must already be multiplied by its alpha: 0.3 at alpha 0.5 over 0.8 gives 0.3 +
// 0.8 * 0.5 = 0.7.
gpu::BlendState premultiplied() {
  return both(gpu::BlendOperation::Add, gpu::BlendFactor::One, gpu::BlendFactor::OneMinusSrcAlpha);
}
gpu::BlendState additive() { return both(gpu::BlendOperation::Add, gpu::BlendFactor::One, gpu::BlendFactor::One); }
// Min and max ignore the factors in their result, but WebGPU requires them to be One.
gpu::BlendState min() { return both(gpu::BlendOperation::Min, gpu::BlendFactor::One, gpu::BlendFactor::One); }
gpu::BlendState max() { return both(gpu::BlendOperation::Max, gpu::BlendFactor::One, gpu::BlendFactor::One); }
}  // namespace blend

// Slot 0 is 24 bytes per vertex, two vectors of three floats. Slot 1 is 96 bytes per instance, six
// vectors of four, at locations 2 to 7. The strides must equal the sizes of the structures
// uploaded to those buffers.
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

// Keeps the world's instance slot, so both kinds of draw share one instance format. Slot 0 grows
// to 32 bytes with two more floats, at location 8 because 2 to 7 are taken. Slot 2 steps per
// vertex with 32 bytes, so the 65,536 zero bytes of no_fx cover 2048 vertices.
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

// Five vectors of four floats, 80 bytes per wire; location 3 starts at byte 48. The slot steps per
// instance, so the six vertices wire_draw issues for a wire all read the same record.
std::vector<gpu::VertexBufferLayout> wire_vertex_layout() {
  gpu::VertexBufferLayout layout{80, gpu::VertexStepMode::Instance, {}};
  for (std::uint32_t location = 0; location < 5; ++location) {
    layout.attributes.push_back({gpu::VertexFormat::Float32x4, 16ull * location, location});
  }
  return {layout};
}

std::expected<gpu::RenderPipeline, std::string> create_pipeline(const gpu::Device& device,
                                                                const CinePipelineDesc& desc) {
  // Uses find rather than entry, so a missing program fails this pipeline with a message instead
  // of panicking.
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
  // The entry point is called main in each program, because an entry is a shader module of its
  // own; the name in the recipe only picks the module.
  d.vertex = {*vertex, "main", desc.buffers};
  d.depth = desc.depth;
  // Without a fragment entry the pipeline writes depth alone, and the targets in the description
  // are not used.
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

// Returns a pointer into the set, so the set must stay where it is while descriptions made from it
// are in use.
const CineModule* module_of(const CinePipelines& set, Module module) {
  switch (module) {
    case Module::Geom: return &set.geom_module;
    case Module::Particles: return &set.particles_module;
    case Module::Post: return &set.post_module;
    case Module::Vfx: return &set.vfx_module;
    case Module::Inner: return &set.inner_module;
  }
  base::panic("unknown cinematic shader module");
}

const gpu::PipelineLayout* layout_of(const CinePipelines& set, Layout layout) {
  switch (layout) {
    case Layout::Geometry: return &set.geometry;
    case Layout::Particles: return &set.particles;
    case Layout::Inner: return &set.inner;
    case Layout::Vfx: return &set.vfx;
  }
  base::panic("unknown cinematic pipeline layout");
}

std::vector<gpu::VertexBufferLayout> buffers_of(Vertices vertices) {
  switch (vertices) {
    case Vertices::None: return {};
    case Vertices::World: return world_vertex_layout();
    case Vertices::Model: return model_vertex_layout();
    case Vertices::Wire: return wire_vertex_layout();
  }
  base::panic("unknown cinematic vertex layout");
}

TextureFormat format_of(Format format) {
  switch (format) {
    case Format::Hdr: return kHdr;
    case Format::R16: return TextureFormat::R16Float;
    case Format::Rg16: return TextureFormat::Rg16Float;
    case Format::R32: return TextureFormat::R32Float;
  }
  base::panic("unknown cinematic target format");
}

// Replace gives no blend state at all, which makes the target take the source as it is.
std::optional<gpu::BlendState> blend_of(Blend blend) {
  switch (blend) {
    case Blend::Replace: return std::nullopt;
    case Blend::Premultiplied: return cine::blend::premultiplied();
    case Blend::Additive: return cine::blend::additive();
    case Blend::Min: return cine::blend::min();
    case Blend::Max: return cine::blend::max();
  }
  base::panic("unknown cinematic blend");
}

// Test hides what lies behind written depth but leaves that depth alone. Overlay ignores depth,
// yet still declares the format, because a pipeline used in a pass with a depth attachment has to
// name it; None is for passes without one.
std::optional<gpu::DepthState> depth_of(DepthUse depth) {
  using gpu::CompareFunction;
  switch (depth) {
    case DepthUse::None: return std::nullopt;
    case DepthUse::Shadow: return shadow_depth();
    case DepthUse::WriteLess: return depth_state(true, CompareFunction::Less);
    case DepthUse::WriteLessEqual: return depth_state(true, CompareFunction::LessEqual);
    case DepthUse::Test: return depth_state(false, CompareFunction::LessEqual);
    case DepthUse::Overlay: return depth_state(false, CompareFunction::Always);
  }
  base::panic("unknown cinematic depth state");
}

CinePipelineDesc desc_of(const CinePipelines& set, const PipelineRecipe& recipe) {
  CinePipelineDesc desc{std::string(recipe.label), module_of(set, recipe.module), layout_of(set, recipe.layout),
                        std::string(recipe.vertex), std::nullopt, buffers_of(recipe.vertices), {},
                        depth_of(recipe.depth)};
  // An empty name in the recipe stands for no fragment stage.
  if (!recipe.fragment.empty()) desc.fragment_entry = std::string(recipe.fragment);
  for (const std::optional<ColourOut>& out : recipe.colour) {
    // Empty outputs are dropped, so the targets close up: with outputs 0 and 2 given, the second
    // becomes target 1.
    if (out) desc.targets.push_back({format_of(out->format), blend_of(out->blend)});
  }
  return desc;
}

void make_vfx_layouts(const gpu::Device& device, CinePipelines& set) {
  const gpu::ShaderStage drawn = ShaderStageBit::Vertex | ShaderStageBit::Fragment;
  const gpu::ShaderStage fragment = ShaderStageBit::Fragment;
  // The effects use their own group 0 instead of the cinematic frame group, so that group has to
  // be bound again after them.
  set.vfx_frame_layout = make_layout(device, "vfx frame",
                                     {uniform_entry(0, drawn), storage_entry(1, drawn, true), texture_entry(2, fragment),
                                      texture_entry(3, fragment, TextureSampleType::UnfilterableFloat),
                                      sampler_entry(4, fragment)});
  set.vfx_atlas_layout = make_layout(device, "vfx atlas", {texture_entry(0, fragment)});
  set.vfx = make_pipeline_layout(device, "vfx", {&set.vfx_frame_layout, &set.vfx_atlas_layout});
}

void make_inner_layouts(const gpu::Device& device, CinePipelines& set) {
  const gpu::ShaderStage drawn = ShaderStageBit::Vertex | ShaderStageBit::Fragment;
  set.inner_layout = make_layout(device, "inner light",
                                 {uniform_entry(0, drawn), texture_entry(1, drawn), texture_entry(2, drawn),
                                  texture_entry(3, drawn), texture_entry(4, drawn, TextureSampleType::UnfilterableFloat)});
  // Adds group 2 to the two groups of the geometry layout, so frame_layout and io_layout must
  // already be made.
  set.inner = make_pipeline_layout(device, {}, {&set.frame_layout, &set.io_layout, &set.inner_layout});
}

// Every pipeline of the set side by side once all modules and layouts are
// made: each is a long driver compile on one core (a software driver
// compiles on the calling thread), and none needs another. The worlds'
// pipelines are started first: they are the longest compiles (the march
// world's alone is most of the set's time), and one started last would
// keep the set waiting for it alone. The labelled pipelines keep `Pipeline`
// order; the first failure in that order, then the worlds', the splat's and
// the skinning's, is the set's.
void make_pipelines(const gpu::Device& device, CinePipelines& set) {
  std::vector<CinePipelineDesc> rows;
  for (const PipelineRecipe& recipe : kPipelines) {
    rows.push_back(desc_of(set, recipe));
    // An empty pipeline holds each place under its label. The list does not grow after this loop,
    // so each job can assign its own element while others run.
    set.render_pipelines.emplace_back(rows.back().label, gpu::RenderPipeline{});
  }
  const auto worlds = builtin_worlds();
  set.world_pipelines.resize(worlds.size());
  std::vector<std::function<std::expected<void, std::string>()>> jobs;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The index is captured by value, since the loop has moved on by the time the job runs; the
    // rest is captured by reference and outlives the jobs, which finish inside this function.
    jobs.emplace_back([&, i]() -> std::expected<void, std::string> {
      auto pipeline = create_pipeline(device, rows[i]);
      if (!pipeline) return std::unexpected(pipeline.error());
      set.render_pipelines[i].second = std::move(*pipeline);
      return {};
    });
  }
  for (std::size_t i = 0; i < worlds.size(); ++i) {
    jobs.emplace_back([&, i]() -> std::expected<void, std::string> {
      // A world makes its own pipeline from the geometry module and layout, and its place in the
      // list is the kind draw_world_passes looks up.
      auto pipeline = worlds[i].make_pass(device, set.geom_module, set.geometry, worlds[i]);
      if (!pipeline) return std::unexpected(pipeline.error());
      set.world_pipelines[i] = std::move(*pipeline);
      return {};
    });
  }
  jobs.emplace_back([&] {
    // Both made and the entry lookup sit inside guarded, so this job reports failure as a value
    // like the others.
    return detail::guarded([&] {
      set.splat = made(device.create_compute_pipeline(
                           {"cine splat", &set.particles, &set.particles_module.entry("cs_splat"), "main"}),
                       "pipeline cine splat");
    });
  });
  jobs.emplace_back([&]() -> std::expected<void, std::string> {
    auto skinning = skinning_pipeline(device);
    if (!skinning) return std::unexpected(skinning.error());
    set.skinning = std::move(*skinning);
    return {};
  });
  // The worlds' jobs, which follow the labelled ones, run first.
  const std::size_t first_world = rows.size();
  // Maps a starting position to a job. With 10 labelled pipelines and 3 worlds, positions 0 to 2
  // run jobs 10 to 12, positions 3 to 12 run jobs 0 to 9, and the last two, splat and skinning,
  // keep their places.
  const auto job_at = [&](std::size_t i) {
    return i < worlds.size() ? first_world + i : i < first_world + worlds.size() ? i - worlds.size() : i;
  };
  std::vector<std::expected<void, std::string>> done =
      detail::side_by_side<void>(jobs.size(), [&](std::size_t i) { return jobs[job_at(i)](); });
  // The inverse of job_at: results come back by starting position, and in the example above job 0
  // is found at position 3. Reading them through this table makes the reported failure follow job
  // order, not starting order.
  std::vector<std::size_t> at(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) at[job_at(i)] = i;
  for (std::size_t job = 0; job < jobs.size(); ++job) made(std::move(done[at[job]]));
}

void make_samplers_and_dummies(const gpu::Device& device, CinePipelines& set) {
  set.linear = make_sampler(device, clamped_linear({}));
  gpu::SamplerDescriptor shadow = clamped_linear({});
  // Setting a comparison makes this the kind of sampler that binding 4 of the io layout asks for.
  shadow.compare = gpu::CompareFunction::LessEqual;
  set.shadow = make_sampler(device, shadow);
  gpu::SamplerDescriptor material = clamped_linear("cine material");
  material.address_mode_u = material.address_mode_v = gpu::AddressMode::Repeat;
  // Anisotropic filtering is valid only when all three filters are linear, so this must stay
  // linear while max_anisotropy is above 1.
  material.mipmap_filter = gpu::FilterMode::Linear;
  material.max_anisotropy = 16;
  set.material = make_sampler(device, material);
  gpu::SamplerDescriptor environment = clamped_linear("cine environment");
  // Repeats across u only, so the image joins at its left and right edges while v keeps the
  // default address mode.
  environment.address_mode_u = gpu::AddressMode::Repeat;
  environment.mipmap_filter = gpu::FilterMode::Linear;
  set.environment = make_sampler(device, environment);
  set.dummy_material = zero_buffer(device, "cine dummy material", gpu::BufferUsageBit::Uniform, kMaterialBytes);
  set.dummy = zero_colour_image(device, "cine dummy");
  set.dummy_depth = depth_dummy(device);
}

}  // namespace

// Makes everything that needs no shader. The pipeline lists and module entries are still empty in
// the returned set; add_cine_modules or build_cine_pipelines supplies programs later.
std::expected<CinePipelines, std::string> build_cine_layouts(const gpu::Device& device) {
  return detail::guarded([&] {
    CinePipelines set;
    set.frame_layout = frame_layout(device);
    set.io_layout = io_layout(device);
    set.particles_layout = particles_layout(device);
    set.geometry = make_pipeline_layout(device, {}, {&set.frame_layout, &set.io_layout});
    set.particles = make_pipeline_layout(device, {}, {&set.frame_layout, &set.particles_layout});

    make_vfx_layouts(device, set);
    make_inner_layouts(device, set);
    // These labels are the keys assemble compares with the compiled programs, so they must match
    // the names in the sources exactly.
    set.geom_module.label = "cine geom";
    set.particles_module.label = "cine particles";
    set.post_module.label = "cine post";
    set.vfx_module.label = "vfx";
    set.inner_module.label = "inner light";

    const WorldSurface surface = build_world_surface();
    set.vertices = detail::buffer_with(device, "cine vb", gpu::BufferUsageBit::Vertex,
                                       std::as_bytes(std::span(surface.vertices)));
    set.indices = detail::buffer_with(device, "cine ib", gpu::BufferUsageBit::Index,
                                      std::as_bytes(std::span(surface.indices)));
    std::ranges::copy(surface.draws, set.shape_draws.begin());
    // One more range in the same index buffer, with the grid's rows in the opposite order. It is
    // written after the copy, so the copy cannot overwrite it.
    set.shape_draws[kGridLastRowFirst] = surface.grid_last_row_first;
    set.no_fx = zero_buffer(device, "cine no fx", gpu::BufferUsageBit::Vertex, kNoFxBytes);
    set.vfx_linear = make_sampler(device, clamped_linear("vfx linear"));
    make_samplers_and_dummies(device, set);
    return set;
  });
}

// Adds programs to the given modules without making pipelines. The modules need their labels set
// beforehand, and the programs already in them stay.
std::expected<void, std::string> add_cine_modules(const gpu::Device& device, const CineSources& sources,
                                                  std::span<CineModule* const> modules) {
  return detail::guarded([&] { assemble(device, sources, modules); });
}

std::expected<CinePipelines, std::string> build_cine_pipelines(const gpu::Device& device,
                                                              const CineSources& sources) {
  auto set = build_cine_layouts(device);
  if (!set) return set;
  return detail::guarded([&] {
    const std::array modules{&set->geom_module, &set->particles_module, &set->post_module, &set->vfx_module,
                             &set->inner_module};
    // The programs must be in their modules first, because make_pipelines looks up each entry
    // point by name.
    assemble(device, sources, modules);
    make_pipelines(device, *set);
    // The set is moved out only after the pipeline jobs have ended, since their descriptions point
    // into it.
    return std::move(*set);
  });
}

}  // namespace render::cine
