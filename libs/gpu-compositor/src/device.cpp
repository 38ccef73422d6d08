// Making the compositor: device, layouts, the fourteen pipelines, the shared
// sampler and buffers, and the output and read-back targets.
#include <fmt/format.h>

#include <mutex>

#include "gpu_compositor/shaders.hpp"
#include "objects.hpp"

namespace gpu_compositor {
namespace {

using gpu::BlendFactor;
using gpu::BlendOperation;
using gpu::TextureFormat;

// Converts a gpu result into one whose error is a plain string: a value is moved out, an error
// becomes "what: message" through `failed`. The make functions below rely on it to pass errors up
// unchanged.
template <typename T>
std::expected<T, std::string> made(std::expected<T, gpu::Error> result, std::string_view what) {
  if (!result) return std::unexpected(failed(what, result.error()));
  return std::move(*result);
}

constexpr gpu::BlendComponent add(BlendFactor src, BlendFactor dst) { return {BlendOperation::Add, src, dst}; }

// Straight alpha over what lies below.
constexpr gpu::BlendState kOver{add(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha),
                                add(BlendFactor::One, BlendFactor::OneMinusSrcAlpha)};
constexpr gpu::BlendState kScreen{add(BlendFactor::One, BlendFactor::OneMinusSrc),
                                  add(BlendFactor::One, BlendFactor::OneMinusSrcAlpha)};
// Both factors give src * dst, so colour becomes 2 * src * dst: a source of 0.5 leaves the picture
// as it is, and 0.75 over 0.4 gives 0.6. The target's alpha is kept.
constexpr gpu::BlendState kMultiply{add(BlendFactor::Dst, BlendFactor::Src), add(BlendFactor::Zero, BlendFactor::One)};
// The source colour must already be multiplied by its alpha; it is added as it stands, and only
// what lies below is dimmed.
constexpr gpu::BlendState kPremultiplied{add(BlendFactor::One, BlendFactor::OneMinusSrcAlpha),
                                         add(BlendFactor::One, BlendFactor::OneMinusSrcAlpha)};
// Sums the colours, which the normalised target format limits to 1, and leaves the target's alpha
// alone.
constexpr gpu::BlendState kAdd{add(BlendFactor::One, BlendFactor::One), add(BlendFactor::Zero, BlendFactor::One)};

// Which bind groups a fragment shader reads. The graded kinds are the plain ones plus the grade
// group as group 1; `layout_of` turns a kind into its pipeline layout.
enum class LayoutKind { Layer, Cutout, GradedLayer, GradedCutout, Lines };

// One row of the pipeline table: everything in which the pipelines differ. The vertex stage and
// write mask are the same for each.
struct PipelineSpec {
  const char* entry;  // the label
  // A function rather than the words themselves, so a row can be listed without fetching its
  // shader until the pipeline is made.
  std::span<const std::uint32_t> (*spirv)();
  LayoutKind layout;
  TextureFormat format;
  // Empty means no blending: the shader's result replaces what the target holds.
  std::optional<gpu::BlendState> blend;
};

// In `Pipeline` order.
const std::array<PipelineSpec, kPipelineCount>& pipeline_table() {
  using enum LayoutKind;
  // A row's position is its index in `Objects::pipelines`, so moving a row without changing the
  // `Pipeline` enum makes draws pick the wrong pipeline. `fs_rgba` has two rows because a pipeline
  // is tied to the format of its target, here RGBA and BGRA.
  static const std::array<PipelineSpec, kPipelineCount> table{{
      {"fs_layer", shaders::fs_layer_frag, Layer, TextureFormat::Rgba8Unorm, kOver},
      {"fs_layer_screen", shaders::fs_layer_screen_frag, Layer, TextureFormat::Rgba8Unorm, kScreen},
      {"fs_cutout", shaders::fs_cutout_frag, Cutout, TextureFormat::Rgba8Unorm, kOver},
      {"fs_fill", shaders::fs_fill_frag, Cutout, TextureFormat::Rgba8Unorm, kMultiply},
      {"fs_aura", shaders::fs_aura_frag, Cutout, TextureFormat::Rgba8Unorm, kPremultiplied},
      {"fs_layer_graded", shaders::fs_layer_graded_frag, GradedLayer, TextureFormat::Rgba8Unorm, kOver},
      {"fs_cutout_graded", shaders::fs_cutout_graded_frag, GradedCutout, TextureFormat::Rgba8Unorm, kOver},
      {"fs_grade_frame", shaders::fs_grade_frame_frag, GradedLayer, TextureFormat::Rgba8Unorm, std::nullopt},
      {"fs_overlay", shaders::fs_overlay_frag, Layer, TextureFormat::Rgba8Unorm, kPremultiplied},
      {"fs_lines", shaders::fs_lines_frag, Lines, TextureFormat::Rgba8Unorm, kAdd},
      {"fs_y", shaders::fs_y_frag, Layer, TextureFormat::R8Unorm, std::nullopt},
      {"fs_uv", shaders::fs_uv_frag, Layer, TextureFormat::Rg8Unorm, std::nullopt},
      {"fs_rgba", shaders::fs_rgba_frag, Layer, TextureFormat::Rgba8Unorm, std::nullopt},
      {"fs_rgba", shaders::fs_rgba_frag, Layer, TextureFormat::Bgra8Unorm, std::nullopt},
  }};
  return table;
}

// A sampled texture seen by the fragment stage only. Pictures and masks use the default 2D view;
// the colour cube asks for D3, and the view bound later must have the same dimension.
gpu::BindGroupLayoutEntry texture_entry(std::uint32_t binding,
                                        gpu::TextureViewDimension dimension = gpu::TextureViewDimension::D2) {
  return {binding, gpu::ShaderStageBit::Fragment, gpu::TextureBindingLayout{gpu::TextureSampleType::Float, dimension}};
}
gpu::BindGroupLayoutEntry sampler_entry(std::uint32_t binding) {
  return {binding, gpu::ShaderStageBit::Fragment, gpu::SamplerBindingLayout{}};
}
gpu::BindGroupLayoutEntry uniform_entry(std::uint32_t binding) {
  return {binding, gpu::ShaderStageBit::Fragment, gpu::BufferBindingLayout{}};
}

// Makes the three shared bind group layouts, then the four pipeline layouts built from them. The
// binding numbers are a contract with the shaders and with each `create_bind_group` call that
// names these layouts.
std::expected<void, std::string> make_layouts(const gpu::Device& device, Compositor::Objects& o) {
  auto group = [&](const char* label, std::vector<gpu::BindGroupLayoutEntry> entries) {
    return made(device.create_bind_group_layout({label, std::move(entries)}), label);
  };
  auto layer = group("layer", {texture_entry(0), sampler_entry(1), uniform_entry(2)});
  if (!layer) return std::unexpected(layer.error());
  // The first three bindings repeat the layer group; 3 is the person mask and 4 the cut uniform,
  // as `cut_group` fills them.
  auto cutout = group("cutout", {texture_entry(0), sampler_entry(1), uniform_entry(2), texture_entry(3), uniform_entry(4)});
  if (!cutout) return std::unexpected(cutout.error());
  auto grade = group("grade", {texture_entry(0, gpu::TextureViewDimension::D3), uniform_entry(1)});
  if (!grade) return std::unexpected(grade.error());
  // Stored before the pipeline layouts are made, because those are described by pointers to the
  // groups inside `o`.
  o.layer_group = *layer;
  o.cutout_group = *cutout;
  o.grade_group = *grade;

  auto pipeline_layout = [&](const char* label, std::vector<const gpu::BindGroupLayout*> groups,
                             gpu::PipelineLayout& into) -> std::expected<void, std::string> {
    auto made_layout = made(device.create_pipeline_layout({label, std::move(groups)}), label);
    if (!made_layout) return std::unexpected(made_layout.error());
    into = *made_layout;
    return {};
  };
  if (auto r = pipeline_layout("layer", {&o.layer_group}, o.layer_layout); !r) return r;
  if (auto r = pipeline_layout("cutout", {&o.cutout_group}, o.cutout_layout); !r) return r;
  // The grade group comes second in both graded layouts, so it is bound at index 1 whichever group
  // is at index 0.
  if (auto r = pipeline_layout("graded", {&o.layer_group, &o.grade_group}, o.graded_layer_layout); !r) return r;
  if (auto r = pipeline_layout("graded", {&o.cutout_group, &o.grade_group}, o.graded_cutout_layout); !r) return r;
  return {};
}

// The lines shader reads one uniform and no texture, so its group has a single entry and shares
// nothing with the layer layouts.
std::expected<void, std::string> make_lines_layout(const gpu::Device& device, Compositor::Objects& o) {
  auto group = made(device.create_bind_group_layout({"lines", {uniform_entry(0)}}), "lines");
  if (!group) return std::unexpected(group.error());
  o.lines_group = *group;
  auto layout = made(device.create_pipeline_layout({"lines", {&o.lines_group}}), "lines");
  if (!layout) return std::unexpected(layout.error());
  o.lines_layout = *layout;
  return {};
}

// Returns a reference into `o`, so the layout asked for must have been made already. `Layer`
// leaves the switch and takes the final return, which gives each path a value.
const gpu::PipelineLayout& layout_of(const Compositor::Objects& o, LayoutKind kind) {
  switch (kind) {
    case LayoutKind::Cutout: return o.cutout_layout;
    case LayoutKind::GradedLayer: return o.graded_layer_layout;
    case LayoutKind::GradedCutout: return o.graded_cutout_layout;
    case LayoutKind::Lines: return o.lines_layout;
    case LayoutKind::Layer: break;
  }
  return o.layer_layout;
}

// Needs the layouts from `make_layouts`. One vertex module without vertex buffers serves every
// pipeline in the loop; the lines pipeline follows with modules of its own. The first failure ends
// the work and leaves `o` partly filled, which `create` then discards.
std::expected<void, std::string> make_pipelines(const gpu::Device& device, Compositor::Objects& o) {
  auto vertex = made(device.create_shader_module({"compositor", shaders::vs_vert()}), "shader module compositor");
  if (!vertex) return std::unexpected(vertex.error());
  const auto& table = pipeline_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const PipelineSpec& spec = table[i];
    // The lines pipeline comes with its own layout, made after the others.
    if (spec.layout == LayoutKind::Lines) continue;
    auto fragment = made(device.create_shader_module({"compositor", spec.spirv()}), spec.entry);
    if (!fragment) return std::unexpected(fragment.error());
    gpu::RenderPipelineDescriptor d;
    d.label = spec.entry;
    // Points into `o`, which outlives the call that reads the descriptor.
    d.layout = &layout_of(o, spec.layout);
    d.vertex = {&*vertex, "main", {}};
    // One colour target per pipeline. Its format must equal that of the view drawn into, for
    // example R8 for `fs_y` and RG8 for `fs_uv`.
    d.fragment = gpu::FragmentState{&*fragment, "main", {{spec.format, spec.blend, gpu::ColorWriteBit::All}}};
    auto pipeline = made(device.create_render_pipeline(d), spec.entry);
    if (!pipeline) return std::unexpected(pipeline.error());
    o.pipelines[i] = *pipeline;
  }

  // Has to run before the lines descriptor is used, since that points at `o.lines_layout`.
  if (auto lines = make_lines_layout(device, o); !lines) return lines;
  auto lines_vertex = made(device.create_shader_module({"lines", shaders::vs_vert()}), "shader module lines");
  if (!lines_vertex) return std::unexpected(lines_vertex.error());
  auto lines_fragment = made(device.create_shader_module({"lines", shaders::fs_lines_frag()}), "fs_lines");
  if (!lines_fragment) return std::unexpected(lines_fragment.error());
  // The row the loop skipped still supplies label, format and blend; only its shader function is
  // named directly above.
  const PipelineSpec& spec = table[static_cast<std::size_t>(Pipeline::Lines)];
  gpu::RenderPipelineDescriptor d;
  d.label = spec.entry;
  d.layout = &o.lines_layout;
  d.vertex = {&*lines_vertex, "main", {}};
  d.fragment = gpu::FragmentState{&*lines_fragment, "main", {{spec.format, spec.blend, gpu::ColorWriteBit::All}}};
  auto lines = made(device.create_render_pipeline(d), spec.entry);
  if (!lines) return std::unexpected(lines.error());
  o.pipelines[static_cast<std::size_t>(Pipeline::Lines)] = *lines;
  return {};
}

std::expected<gpu::Buffer, std::string> buffer(const gpu::Device& device, const char* label, std::uint64_t size,
                                               gpu::BufferUsage usage) {
  return made(device.create_buffer({label, size, usage, false}), label);
}

// Fills the rest of `o` in dependency order: the sampler, the uniform buffers and the output
// target must exist before the output bind group that refers to all three.
std::expected<void, std::string> make_members(const gpu::Device& device, Compositor::Objects& o) {
  using enum gpu::BufferUsageBit;
  gpu::SamplerDescriptor linear;
  linear.label = "linear";
  linear.mag_filter = gpu::FilterMode::Linear;
  linear.min_filter = gpu::FilterMode::Linear;
  auto sampler = made(device.create_sampler(linear), "linear");
  if (!sampler) return std::unexpected(sampler.error());
  o.linear = *sampler;

  // Each buffer holds one `LayerUniform`; `CopyDst` is what lets the queue rewrite it after
  // creation.
  for (auto& params : o.params) {
    auto made_params = buffer(device, "params", sizeof(LayerUniform), Uniform | CopyDst);
    if (!made_params) return std::unexpected(made_params.error());
    params = *made_params;
  }
  // `params[0]` holds the identity placement for full-frame passes. The output group below and the
  // whole-frame grade group in `set_grade` both bind it, so writing any other placement there
  // would shift those passes too.
  const LayerUniform identity = identity_uniform();
  if (auto written = device.get_queue().write_buffer(o.params[0], 0, std::as_bytes(std::span(&identity, 1)));
      !written)
    return std::unexpected(failed("params", written.error()));

  auto output = Compositor::target(device, kOutW, kOutH, TextureFormat::Rgba8Unorm);
  if (!output) return std::unexpected(output.error());
  // Kept in `o` first, because the bind group takes the address of its view.
  o.output = *output;
  gpu::BufferBinding identity_binding{&o.params[0]};
  auto group = made(device.create_bind_group({"layer", &o.layer_group,
                                              {{0, &o.output.view}, {1, &o.linear}, {2, identity_binding}}}),
                    "output bind group");
  if (!group) return std::unexpected(group.error());
  o.output_group = *group;

  auto luma = Compositor::target(device, kOutW, kOutH, TextureFormat::R8Unorm);
  if (!luma) return std::unexpected(luma.error());
  // Two channels at half width and half height, so one chroma sample covers 2 x 2 luma samples:
  // for a 1920 x 1080 output the target would be 960 x 540. Odd output sizes would lose a column
  // or row in the division.
  auto chroma = Compositor::target(device, kOutW / 2, kOutH / 2, TextureFormat::Rg8Unorm);
  if (!chroma) return std::unexpected(chroma.error());
  auto preview = Compositor::target(device, kPreviewW, kPreviewH, TextureFormat::Rgba8Unorm);
  if (!preview) return std::unexpected(preview.error());
  // Stored only once all three targets exist.
  o.luma = *luma;
  o.chroma = *chroma;
  o.preview = *preview;

  // A buffer the CPU maps for reading can otherwise only be a copy destination, so pixels are
  // drawn to a texture, copied here and then mapped.
  for (auto& readback : o.readback) {
    auto made_readback = buffer(device, "readback", kReadbackBytes, MapRead | CopyDst);
    if (!made_readback) return std::unexpected(made_readback.error());
    readback = *made_readback;
  }
  // Made without contents; a `CutUniform` has to be written to it before a cutout pass reads its
  // strength.
  auto strength = buffer(device, "cutout strength", sizeof(CutUniform), Uniform | CopyDst);
  if (!strength) return std::unexpected(strength.error());
  o.cutout_strength = *strength;
  return {};
}

}  // namespace

// Describes a 2D texture of one layer. `set_lut` starts from the same descriptor and changes depth
// and dimension to get a cube.
gpu::TextureDescriptor texture_descriptor(std::string label, std::uint32_t width, std::uint32_t height,
                                          gpu::TextureFormat format, gpu::TextureUsage usage) {
  gpu::TextureDescriptor d;
  d.label = std::move(label);
  d.size = {width, height, 1};
  d.format = format;
  d.usage = usage;
  return d;
}

std::string failed(std::string_view what, const gpu::Error& error) { return fmt::format("{}: {}", what, error.message); }

// Records a whole pass that covers `view`: three vertices without a vertex buffer. Only group 0 is
// bound, so a graded pipeline, which needs group 1 as well, cannot be drawn with it. `group` must
// not sample the texture behind `view`, as a pass cannot read its own target.
void draw_full(gpu::CommandEncoder& encoder, const std::string& label, const gpu::TextureView& view,
               const gpu::RenderPipeline& pipeline, const gpu::BindGroup& group) {
  auto pass = encoder.begin_render_pass(
      {label, {{&view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 1}}}});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  pass.draw(3);
  pass.end();
}

// A texture that can be drawn into, sampled by a later pass and copied out, which are the three
// uses given. The view covers the whole texture.
std::expected<Target, std::string> Compositor::target(const gpu::Device& device, std::uint32_t width,
                                                      std::uint32_t height, gpu::TextureFormat format) {
  using enum gpu::TextureUsageBit;
  auto texture = made(device.create_texture(texture_descriptor("target", width, height, format,
                                                               CopySrc | TextureBinding | RenderAttachment)),
                      "target");
  if (!texture) return std::unexpected(texture.error());
  auto view = made(texture->create_view(), "target view");
  if (!view) return std::unexpected(view.error());
  return Target{*texture, *view};
}

namespace {

// One instance for the process, made by the first compositor and kept, even
// when its adapter is refused: compositors come and go (a failure, an idle
// output, a software adapter the caller will not use), and the driver stays
// loaded, so its allocations stay where the leak checker can see whose they
// are.
std::expected<std::pair<gpu::Instance, gpu::Adapter>, std::string> open_adapter(
    const gpu::InstanceDescriptor& descriptor, SoftwareRenderer software) {
  // Guards `kept`, so that two compositors created at once on different threads cannot each make
  // an instance.
  static std::mutex mutex;
  static gpu::Instance* kept = nullptr;
  std::lock_guard lock(mutex);
  gpu::Instance instance;
  // The descriptor counts only for the call that makes the instance; later calls get the kept one
  // whatever they pass. `kept` is set after success alone, so a failed creation is tried again
  // next time.
  if (kept) {
    instance = *kept;
  } else {
    auto made = gpu::Instance::create(descriptor);
    if (!made) return std::unexpected(fmt::format("no GPU adapter: {}", made.error().message));
    instance = *made;
    kept = new gpu::Instance(instance);
  }
  // The adapter is requested anew on each call, unlike the instance.
  auto adapter = instance.request_adapter({});
  if (!adapter) return std::unexpected(fmt::format("no GPU adapter: {}", adapter.error().message));
  // A CPU adapter is an error only when the caller refuses software rendering; otherwise it is
  // returned like any other.
  if (software == SoftwareRenderer::refused && adapter->info().adapter_type == gpu::AdapterType::Cpu)
    return std::unexpected(fmt::format("no GPU adapter: only the software renderer {}", adapter->info().name));
  return std::pair{instance, *adapter};
}

}  // namespace

// Opens the adapter and device, then fills the objects in the order layouts, pipelines, members,
// each step using the one before. A `Compositor` exists only after all of them succeeded; on an
// error the partly filled `Objects` is freed and the message returned.
std::expected<std::unique_ptr<Compositor>, std::string> Compositor::create(const gpu::InstanceDescriptor& instance,
                                                                          SoftwareRenderer software) {
  auto o = std::make_unique<Objects>();
  auto opened = open_adapter(instance, software);
  if (!opened) return std::unexpected(opened.error());
  auto device = opened->second.request_device({"compositor"});
  if (!device) return std::unexpected(fmt::format("GPU device: {}", device.error().message));
  o->instance = opened->first;
  o->adapter = opened->second;

  if (auto layouts = make_layouts(*device, *o); !layouts) return std::unexpected(layouts.error());
  if (auto pipelines = make_pipelines(*device, *o); !pipelines) return std::unexpected(pipelines.error());
  if (auto members = make_members(*device, *o); !members) return std::unexpected(members.error());
  auto compositor = std::unique_ptr<Compositor>(new Compositor(std::move(o)));
  compositor->device_ = *device;
  compositor->queue_ = device->get_queue();
  return compositor;
}

Compositor::Compositor(std::unique_ptr<Objects> objects) : o_(std::move(objects)) {}

// The body runs before any member is destroyed, so the objects in `o_` are still alive during the
// wait. The result is ignored: a wait that fails does not stop the destruction.
Compositor::~Compositor() {
  // Work in flight keeps what it uses; waiting lets it end before the device goes.
  if (device_) (void)device_.wait(std::nullopt, gpu_wait);
}

}  // namespace gpu_compositor
