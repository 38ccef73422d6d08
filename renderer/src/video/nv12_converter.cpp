/*
 * Turns NV12 frames into RGB with one render pass over two plane textures. The converter holds
 * what does not depend on a video, the bind group layout and the pipeline; texture() makes the
 * planes, colour settings and bind group for one video size against that layout. For a new frame,
 * upload() writes the planes through the queue and convert() records the draw that reads them.
 * Errors come back as text, and creation stops at the first one.
 */
#include "video/nv12_converter.hpp"

#include <array>

#include "gpu_result.hpp"
#include "scenewright/nv12_fs.hpp"
#include "scenewright/nv12_vs.hpp"

namespace scenewright::video {
namespace {

constexpr const char* kLabel = "stage video";

// CopyDst lets upload() write the texture and TextureBinding lets the shader read it; both planes
// need the two.
std::expected<gpu::Texture, std::string> plane(const gpu::Device& device, std::uint32_t width, std::uint32_t height,
                                               gpu::TextureFormat format) {
  return made(device.create_texture({kLabel,
                                     {width, height, 1},
                                     1,
                                     1,
                                     gpu::TextureDimension::D2,
                                     format,
                                     gpu::TextureUsageBit::CopyDst | gpu::TextureUsageBit::TextureBinding}),
              kLabel);
}

}  // namespace

// The luma copy takes its size from the textures and the chroma copy from the frame, so the two
// must agree. A 5x3 frame gives 15 luma bytes in rows of 5, then 3x2 CbCr pairs, 12 bytes in rows
// of 6.
std::expected<void, std::string> Nv12Texture::upload(const gpu::Queue& queue, const VideoFrame& frame) const {
  const std::uint32_t chroma_width = frame.chroma_width(), chroma_height = frame.chroma_height();
  if (auto written = queue.write_texture({&luma}, std::as_bytes(frame.luma()), {0, width, height}, {width, height, 1});
      !written)
    return std::unexpected(fmt::format("{}: {}", kLabel, written.error().message));
  // An Rg8Unorm texel is one CbCr pair of two bytes, hence a row of chroma_width * 2 bytes.
  if (auto written = queue.write_texture({&chroma}, std::as_bytes(frame.chroma()), {0, chroma_width * 2, chroma_height},
                                         {chroma_width, chroma_height, 1});
      !written)
    return std::unexpected(fmt::format("{}: {}", kLabel, written.error().message));
  return {};
}

std::expected<Nv12Converter, std::string> Nv12Converter::create(const gpu::Device& device) {
  using gpu::ShaderStageBit;
  // The layout has no sampler, so the fragment shader has to fetch single texels, and the planes
  // need not be filterable.
  const gpu::TextureBindingLayout texels{gpu::TextureSampleType::UnfilterableFloat, gpu::TextureViewDimension::D2};
  auto group_layout = made(device.create_bind_group_layout({kLabel,
                                                            {{0, ShaderStageBit::Fragment, gpu::BufferBindingLayout{}},
                                                             {1, ShaderStageBit::Fragment, texels},
                                                             {2, ShaderStageBit::Fragment, texels}}}),
                           kLabel);
  if (!group_layout) return std::unexpected(group_layout.error());
  auto vertex = made(device.create_shader_module({kLabel, nv12_shaders::stage_nv12_glsl_vs()}), kLabel);
  if (!vertex) return std::unexpected(vertex.error());
  auto fragment = made(device.create_shader_module({kLabel, nv12_shaders::stage_nv12_glsl_fs()}), kLabel);
  if (!fragment) return std::unexpected(fragment.error());
  auto layout = made(device.create_pipeline_layout({kLabel, {&*group_layout}}), kLabel);
  if (!layout) return std::unexpected(layout.error());
  // The descriptor only points at the shader modules and the layout, so they must live until
  // create_render_pipeline returns.
  gpu::RenderPipelineDescriptor d;
  d.label = kLabel;
  d.layout = &*layout;
  // No vertex buffers are declared, and convert() binds none for its three vertices.
  d.vertex = {&*vertex, "main", {}};
  d.fragment = gpu::FragmentState{
      &*fragment, "main", {{gpu::TextureFormat::Rgba8Unorm, std::nullopt, gpu::ColorWriteBit::All}}};
  auto pipeline = made(device.create_render_pipeline(d), kLabel);
  if (!pipeline) return std::unexpected(pipeline.error());
  // The group layout is kept beside the pipeline because the bind groups made in texture() have to
  // match it.
  Nv12Converter converter;
  converter.group_layout_ = *group_layout;
  converter.pipeline_ = *pipeline;
  return converter;
}

std::expected<Nv12Texture, std::string> Nv12Converter::texture(const gpu::Gpu& gpu, std::uint32_t width,
                                                               std::uint32_t height, bool bt709,
                                                               bool full_range) const {
  Nv12Texture planes;
  planes.width = width;
  planes.height = height;
  auto luma = plane(gpu.device, width, height, gpu::TextureFormat::R8Unorm);
  if (!luma) return std::unexpected(luma.error());
  // Rounded up so that an odd side keeps colour for its last column or row: 1281x721 needs
  // 641x361. VideoFrame rounds its chroma size the same way.
  auto chroma = plane(gpu.device, (width + 1) / 2, (height + 1) / 2, gpu::TextureFormat::Rg8Unorm);
  if (!chroma) return std::unexpected(chroma.error());
  planes.luma = *luma;
  planes.chroma = *chroma;
  // Four floats, 16 bytes: BT.709 in limited range gives 1, 0, 0, 0 and BT.601 in full range gives
  // 0, 1, 0, 0. They are written once here, and upload() leaves them alone.
  const std::array<float, 4> settings{bt709 ? 1.0f : 0.0f, full_range ? 1.0f : 0.0f, 0.0f, 0.0f};
  auto colour = made(gpu.device.create_buffer({kLabel, sizeof settings,
                                               gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst, false}),
                     kLabel);
  if (!colour) return std::unexpected(colour.error());
  planes.colour = *colour;
  if (auto written = gpu.queue.write_buffer(planes.colour, 0, std::as_bytes(std::span(settings))); !written)
    return std::unexpected(fmt::format("{}: {}", kLabel, written.error().message));
  auto luma_view = made(planes.luma.create_view({kLabel}), kLabel);
  if (!luma_view) return std::unexpected(luma_view.error());
  auto chroma_view = made(planes.chroma.create_view({kLabel}), kLabel);
  if (!chroma_view) return std::unexpected(chroma_view.error());
  auto group = made(gpu.device.create_bind_group({kLabel,
                                                  &group_layout_,
                                                  {{0, gpu::BufferBinding{&planes.colour}},
                                                   {1, &*luma_view},
                                                   {2, &*chroma_view}}}),
                    kLabel);
  if (!group) return std::unexpected(group.error());
  planes.group = *group;
  return planes;
}

void Nv12Converter::convert(gpu::CommandEncoder& encoder, const Nv12Texture& planes,
                            const gpu::TextureView& target) const {
  auto pass = encoder.begin_render_pass(
      {kLabel, {{&target, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 1}}}});
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, planes.group);
  pass.draw(3);
  pass.end();
}

}  // namespace scenewright::video
