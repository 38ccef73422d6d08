/*
 * Creates the fixed GPU objects of the classic path: layouts, scene and post pipelines, samplers
 * and one-pixel default textures, plus a separate pipeline that turns depth into coverage.
 * create_scene_pipelines first settles the sample count, then makes layouts, shader modules and
 * pipelines, since later objects refer to earlier ones. The small helpers unwrap failures through
 * made, and the enclosing guarded call returns them as an error string. Objects needed after
 * creation are stored in the result; the others are locals.
 */
#include "render/detail/classic/pipelines.hpp"

#include <array>

#include "render/detail/creation.hpp"
#include "render/detail/models/meshes.hpp"
#include "render/detail/records.hpp"
#include "render/detail/shaders.hpp"

namespace render::classic {
namespace {

using detail::made;
using gpu::ShaderStageBit;
using gpu::TextureFormat;

// Shared by the scene pipelines, the post pipelines and create_ldr_target. A pipeline must name
// the format of its attachment, so these have to change together.
constexpr auto kHdrFormat = TextureFormat::Rgba16Float;
constexpr auto kDepthFormat = TextureFormat::Depth32Float;

// With dynamic set, the offset into the buffer is given when the group is bound, which the
// particle slots use.
gpu::BindGroupLayoutEntry uniform_entry(std::uint32_t binding, bool dynamic = false) {
  return {binding, ShaderStageBit::Vertex | ShaderStageBit::Fragment, gpu::BufferBindingLayout{gpu::BufferBindingType::Uniform, dynamic, 0}};
}
gpu::BindGroupLayoutEntry sampler_entry(std::uint32_t binding) {
  return {binding, ShaderStageBit::Fragment, gpu::SamplerBindingLayout{gpu::SamplerBindingType::Filtering}};
}
gpu::BindGroupLayoutEntry texture_entry(std::uint32_t binding) {
  return {binding, ShaderStageBit::Fragment, gpu::TextureBindingLayout{}};
}

using detail::make_layout;

// The position in groups is the group index in the shader, so the order matters.
gpu::PipelineLayout make_pipeline_layout(const gpu::Device& device, std::vector<const gpu::BindGroupLayout*> groups) {
  return made(device.create_pipeline_layout({{}, std::move(groups)}), "pipeline layout");
}

gpu::ShaderModule make_module(const gpu::Device& device, const std::string& label,
                              std::span<const std::uint32_t> spirv) {
  return made(device.create_shader_module({label, spirv}), label);
}

// Background, mesh and particle pipelines go through here so that they agree on colour format,
// depth format and sample count, as pipelines used in one pass must.
gpu::RenderPipeline make_scene_pipeline(const gpu::Device& device, const std::string& label,
                                        const gpu::PipelineLayout& layout, const gpu::ShaderModule& vertex,
                                        const gpu::ShaderModule& fragment,
                                        std::vector<gpu::VertexBufferLayout> buffers, gpu::CompareFunction depth_compare,
                                        bool depth_write, std::optional<gpu::BlendState> blend,
                                        std::uint32_t sample_count) {
  gpu::RenderPipelineDescriptor d;
  d.label = label;
  d.layout = &layout;
  d.vertex = {&vertex, "main", std::move(buffers)};
  d.depth = gpu::DepthState{kDepthFormat, depth_write, depth_compare};
  d.multisample.count = sample_count;
  d.fragment = gpu::FragmentState{&fragment, "main", {{kHdrFormat, blend, gpu::ColorWriteBit::All}}};
  return made(device.create_render_pipeline(d), "pipeline " + label);
}

constexpr gpu::BlendState kAdditive{{gpu::BlendOperation::Add, gpu::BlendFactor::One, gpu::BlendFactor::One},
                                    {gpu::BlendOperation::Add, gpu::BlendFactor::One, gpu::BlendFactor::One}};

// Unlike the scene pipelines these have no depth state, no vertex buffers and the default sample
// count, so they can't be used inside the multisampled scene pass.
gpu::RenderPipeline make_post_pipeline(const gpu::Device& device, const std::string& label,
                                       const gpu::PipelineLayout& layout, const gpu::ShaderModule& vertex,
                                       const gpu::ShaderModule& fragment, std::optional<gpu::BlendState> blend) {
  gpu::RenderPipelineDescriptor d;
  d.label = label;
  d.layout = &layout;
  d.vertex = {&vertex, "main", {}};
  d.fragment = gpu::FragmentState{&fragment, "main", {{kHdrFormat, blend, gpu::ColorWriteBit::All}}};
  return made(device.create_render_pipeline(d), "pipeline " + label);
}

std::vector<gpu::VertexBufferLayout> mesh_vertex_buffers() {
  using gpu::VertexFormat;
  // Shader locations 0 to 2 advance per vertex and 3 to 8 per instance. The returned order sets
  // the slots: mesh vertices in 0, instances in 1.
  gpu::VertexBufferLayout vertices{sizeof(models::Vertex), gpu::VertexStepMode::Vertex,
                                   {{VertexFormat::Float32x3, offsetof(models::Vertex, position), 0},
                                    {VertexFormat::Float32x3, offsetof(models::Vertex, normal), 1},
                                    {VertexFormat::Float32x2, offsetof(models::Vertex, uv), 2}}};
  // Offsets follow the struct by offsetof, but formats and locations don't: a field that changes
  // its size needs a change here and in the shader.
  gpu::VertexBufferLayout instances{sizeof(Instance), gpu::VertexStepMode::Instance,
                                    {{VertexFormat::Float32x4, offsetof(Instance, m0), 3},
                                     {VertexFormat::Float32x4, offsetof(Instance, m1), 4},
                                     {VertexFormat::Float32x4, offsetof(Instance, m2), 5},
                                     {VertexFormat::Float32x4, offsetof(Instance, m3), 6},
                                     {VertexFormat::Float32x4, offsetof(Instance, color), 7},
                                     {VertexFormat::Float32x4, offsetof(Instance, params), 8}}};
  return {vertices, instances};
}

// An anisotropy above 1 requires linear filtering throughout, mipmaps included, so mip_filter and
// anisotropy can't be chosen independently.
gpu::Sampler make_sampler(const gpu::Device& device, const std::string& label, gpu::AddressMode address,
                          gpu::FilterMode mip_filter, std::uint16_t anisotropy) {
  gpu::SamplerDescriptor d;
  d.label = label;
  d.address_mode_u = d.address_mode_v = d.address_mode_w = address;
  d.mag_filter = d.min_filter = gpu::FilterMode::Linear;
  d.mipmap_filter = mip_filter;
  d.lod_min_clamp = 0.0f;
  d.lod_max_clamp = 32.0f;
  d.max_anisotropy = anisotropy;
  return made(device.create_sampler(d), "sampler " + label);
}

}  // namespace

// Colour and depth attachments of a pass must have the same sample count, so 4 is used when both
// formats support it and 1 otherwise.
std::uint32_t choose_sample_count(const MultisampleQuery& supports_4x) {
  return supports_4x(kHdrFormat) && supports_4x(kDepthFormat) ? 4 : 1;
}

MultisampleQuery multisample_query(const gpu::Adapter& adapter) {
  // The adapter is captured by copy, so the query may outlive the reference passed in.
  return [adapter](TextureFormat format) { return adapter.get_texture_format_features(format).multisample_x4; };
}

std::expected<GpuImage, std::string> create_solid_texture(const gpu::Device& device, const gpu::Queue& queue,
                                                          std::uint32_t value, TextureFormat format) {
  return detail::guarded([&] {
    using enum gpu::TextureUsageBit;
    auto image = detail::make_target(device, "solid", 1, 1, 1, format, CopyDst | TextureBinding);
    // The low byte comes first: 0xFFFF8080 becomes 128, 128, 255, 255 for red, green, blue, alpha.
    // The format must therefore have four 8-bit channels in RGBA order.
    const std::array<std::uint8_t, 4> texel{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                            static_cast<std::uint8_t>(value >> 16),
                                            static_cast<std::uint8_t>(value >> 24)};
    // One row of 4 bytes, matching the single texel. CopyDst above is what permits this write.
    made(queue.write_texture({&image.texture}, std::as_bytes(std::span(texel)), {0, 4, std::nullopt}, {1, 1, 1}),
         "solid texture");
    return image;
  });
}

std::expected<GpuImage, std::string> create_ldr_target(const gpu::Device& device, std::uint32_t width,
                                                       std::uint32_t height) {
  return detail::guarded([&] {
    using enum gpu::TextureUsageBit;
    // A texture can't have a zero side, so 0 by 720 becomes 1 by 720. The format is the half-float
    // one, which the post pipelines write.
    return detail::make_target(device, "ldr", std::max(width, 1u), std::max(height, 1u), 1, kHdrFormat,
                               TextureBinding | RenderAttachment);
  });
}

std::expected<ScenePipelines, std::string> create_scene_pipelines(const gpu::Device& device, const gpu::Queue& queue,
                                                                  const gpu::Adapter& adapter) {
  return detail::guarded([&] {
    ScenePipelines p;
    // Must come before the scene pipelines below, which take this count; the targets of the scene
    // pass have to be created with it too.
    p.sample_count = choose_sample_count(multisample_query(adapter));

    p.frame_layout = make_layout(device, "frame", {uniform_entry(0)});
    p.material_layout = make_layout(device, "material",
                                    {uniform_entry(0), sampler_entry(1), texture_entry(2), texture_entry(3),
                                     texture_entry(4), texture_entry(5)});
    // The dynamic offset lets one bind group reach any particle slot.
    p.particles_layout = make_layout(device, "particles", {uniform_entry(0, true)});
    p.post_layout = make_layout(device, "post", {uniform_entry(0), sampler_entry(1), texture_entry(2), texture_entry(3)});
    // The particle layout uses groups 0 and 2; this empty layout fills the gap at 1, and
    // empty_group is what a draw can bind there.
    auto no_group = make_layout(device, "empty", {});
    p.empty_group = made(device.create_bind_group({"empty", &no_group, {}}), "bind group empty");

    namespace spirv = render::shaders;
    const std::string scene = "scene.wgsl", post = "post.wgsl", present = "present.wgsl";
    auto bg_vs = make_module(device, scene, spirv::scene_bg_vert());
    auto bg_fs = make_module(device, scene, spirv::scene_bg_frag());
    auto mesh_vs = make_module(device, scene, spirv::scene_mesh_vert());
    auto mesh_fs = make_module(device, scene, spirv::scene_mesh_frag());
    auto particles_vs = make_module(device, scene, spirv::scene_particles_vert());
    auto particles_fs = make_module(device, scene, spirv::scene_particles_frag());
    auto post_vs = make_module(device, post, spirv::full_vert());
    // Kept in the result, unlike the modules above, because output_pipeline creates its pipelines
    // from them later, once kind and format are known.
    p.present_module = {make_module(device, present, spirv::full_vert()),
                        make_module(device, present, spirv::present_frag()),
                        make_module(device, present, spirv::clip_frag())};

    auto bg_layout = make_pipeline_layout(device, {&p.frame_layout});
    auto mesh_layout = make_pipeline_layout(device, {&p.frame_layout, &p.material_layout});
    // The particle group sits at index 2, leaving index 1 for the material group in the mesh
    // layout, so group 0 is common to the scene pipelines.
    auto particles_layout = make_pipeline_layout(device, {&p.frame_layout, &no_group, &p.particles_layout});
    auto post_layout = make_pipeline_layout(device, {&p.post_layout});

    using gpu::CompareFunction;
    const auto samples = p.sample_count;
    // Passes everywhere and leaves depth untouched, so it has to be drawn first or it would cover
    // the meshes.
    p.bg = make_scene_pipeline(device, "bg", bg_layout, bg_vs, bg_fs, {}, CompareFunction::Always, false,
                               std::nullopt, samples);
    p.mesh = make_scene_pipeline(device, "mesh", mesh_layout, mesh_vs, mesh_fs, mesh_vertex_buffers(),
                                 CompareFunction::Less, true, std::nullopt, samples);
    // Particles are hidden behind meshes but don't write depth, so they don't hide one another.
    // Being additive, their mutual order doesn't matter, but they must follow the meshes.
    p.particles = make_scene_pipeline(device, "particles", particles_layout, particles_vs, particles_fs, {},
                                      CompareFunction::Less, false, kAdditive, samples);
    p.compose = make_post_pipeline(device, "compose", post_layout, post_vs,
                                   make_module(device, post, spirv::post_compose_frag()), std::nullopt);
    p.prefilter = make_post_pipeline(device, "prefilter", post_layout, post_vs,
                                     make_module(device, post, spirv::post_prefilter_frag()), std::nullopt);
    p.down = make_post_pipeline(device, "down", post_layout, post_vs,
                                make_module(device, post, spirv::post_down_frag()), std::nullopt);
    // The one additive post step: its result is added to what the target already holds, so that
    // target must be loaded and not cleared. The other post pipelines overwrite.
    p.up = make_post_pipeline(device, "up", post_layout, post_vs, make_module(device, post, spirv::post_up_frag()),
                              kAdditive);
    p.grade = make_post_pipeline(device, "grade", post_layout, post_vs,
                                 make_module(device, post, spirv::post_grade_frag()), std::nullopt);

    // Clamping keeps screen-space reads near the border from picking up the opposite edge.
    // Material textures repeat instead.
    p.linear_sampler = make_sampler(device, "linear", gpu::AddressMode::ClampToEdge, gpu::FilterMode::Nearest, 1);
    p.material_sampler = make_sampler(device, "material", gpu::AddressMode::Repeat, gpu::FilterMode::Linear, 16);

    // White is 1.0 in both encodings; two textures exist because colour maps and data maps are
    // read through different formats.
    p.white_srgb = made(create_solid_texture(device, queue, 0xFFFFFFFFu, TextureFormat::Rgba8UnormSrgb));
    p.white_linear = made(create_solid_texture(device, queue, 0xFFFFFFFFu, TextureFormat::Rgba8Unorm));
    // Bytes 128, 128, 255 read as about 0.502, 0.502, 1. Under the usual 2x - 1 mapping this is
    // about (0.004, 0.004, 1), a normal that leaves the surface nearly unchanged. The linear
    // format matters, as sRGB decoding would bend these values.
    p.flat_normal = made(create_solid_texture(device, queue, 0xFFFF8080u, TextureFormat::Rgba8Unorm));

    // Built on post_layout, so a bind group made for a post step also fits the output pipelines.
    // It is stored because output_pipeline needs it after this function returns.
    p.output_layout = make_pipeline_layout(device, {&p.post_layout});
    return p;
  });
}

// Makes a single full-screen pass that reads a depth texture and writes one 8-bit channel.
std::expected<CoveragePipeline, std::string> create_coverage_pipeline(const gpu::Device& device) {
  return detail::guarded([&] {
    const std::string label = "cine coverage";
    CoveragePipeline c;
    // A depth texture without a sampler: the shader has to read texels by coordinate and can't
    // filter them. The layout is kept for creating the bind group.
    c.layout = make_layout(device, label,
                           {{0, ShaderStageBit::Fragment, gpu::TextureBindingLayout{gpu::TextureSampleType::Depth}}});
    gpu::PipelineLayout layout = made(device.create_pipeline_layout({label, {&c.layout}}), label);
    auto vs = make_module(device, label, render::shaders::coverage_vert());
    auto fs = make_module(device, label, render::shaders::coverage_frag());
    gpu::RenderPipelineDescriptor d;
    d.label = label;
    d.layout = &layout;
    d.vertex = {&vs, "main", {}};
    // Values outside 0 to 1 are clamped by R8Unorm and kept in steps of 1/255. Without blending,
    // the result replaces what the target held.
    d.fragment = gpu::FragmentState{&fs, "main", {{TextureFormat::R8Unorm, std::nullopt, gpu::ColorWriteBit::All}}};
    c.pipeline = made(device.create_render_pipeline(d), label);
    return c;
  });
}

}  // namespace render::classic
