/*
 * Creates what is needed to draw a set of points as additive sprites, one instance for each point.
 * The vertex program is chosen by entry name, then layout, pipeline, uniform buffer, bind group
 * and point buffer are made in the order in which they refer to one another. The result owns these
 * objects, and a failed step returns an error instead of a partly built result.
 */
#include "render/detail/classic/morph_particles.hpp"

#include "render/detail/creation.hpp"
#include "render/detail/shaders.hpp"

namespace render::classic {

std::expected<MorphParticles, std::string> create_intro_pipeline(const gpu::Device& device, std::span<const MorphPt> points,
                                     std::array<float, 4> placement, std::string_view vertex_entry) {
  using detail::made;
  return detail::guarded([&] {
    MorphParticles out;
    // A name other than "vs_travel" selects the intro_pt program; an unknown name is not an error.
    // Both programs must accept the same vertex layout and uniform.
    const auto vertex_words =
        vertex_entry == "vs_travel" ? render::shaders::intro_travel_vert() : render::shaders::intro_pt_vert();
    const gpu::ShaderModule vertex = made(device.create_shader_module({"travel sparks", vertex_words}), "travel sparks");
    const gpu::ShaderModule fragment =
        made(device.create_shader_module({"travel sparks", render::shaders::intro_pt_frag()}), "travel sparks");
    out.layout = made(device.create_bind_group_layout(
                          {"travel sparks",
                           {{0, gpu::ShaderStageBit::Vertex | gpu::ShaderStageBit::Fragment,
                             gpu::BufferBindingLayout{gpu::BufferBindingType::Uniform, false, 0}}}}),
                      "travel sparks");
    out.pipeline_layout = made(device.create_pipeline_layout({"travel sparks", {&out.layout}}), "travel sparks");
    gpu::RenderPipelineDescriptor d;
    d.label = "travel sparks";
    d.layout = &out.pipeline_layout;
    // The buffer steps once per instance, so the strip's corners get the same two vec4 values, at
    // bytes 0 and 16, and can differ just by vertex index.
    d.vertex = {&vertex,
                "main",
                {{sizeof(MorphPt),
                  gpu::VertexStepMode::Instance,
                  {{gpu::VertexFormat::Float32x4, 0, 0}, {gpu::VertexFormat::Float32x4, 16, 1}}}}};
    d.primitive.topology = gpu::PrimitiveTopology::TriangleStrip;
    // Depth is neither tested nor written. The state is there because a pipeline must name the
    // depth format of the pass it is used in.
    d.depth = gpu::DepthState{gpu::TextureFormat::Depth32Float, false, gpu::CompareFunction::Always};
    constexpr gpu::BlendState kAdd{{gpu::BlendOperation::Add, gpu::BlendFactor::One, gpu::BlendFactor::One},
                                   {gpu::BlendOperation::Add, gpu::BlendFactor::One, gpu::BlendFactor::One}};
    d.fragment = gpu::FragmentState{&fragment, "main", {{gpu::TextureFormat::Rgba16Float, kAdd, gpu::ColorWriteBit::All}}};
    out.pipeline = made(device.create_render_pipeline(d), "travel sparks");
    out.uniform = made(device.create_buffer({"travel sparks", sizeof(IntroU),
                                             gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst}),
                       "travel sparks");
    out.bind_group = made(
        device.create_bind_group({"travel sparks", &out.layout, {{0, gpu::BufferBinding{&out.uniform}}}}),
        "travel sparks");
    out.points = detail::buffer_with(device, "travel sparks", gpu::BufferUsageBit::Vertex, std::as_bytes(points));
    out.point_count = static_cast<std::uint32_t>(points.size());
    // The placement goes into the CPU copy alone; the uniform buffer has to be written from it
    // before the first draw.
    out.uniform_copy.hframe = placement;
    return out;
  });
}

}  // namespace render::classic
