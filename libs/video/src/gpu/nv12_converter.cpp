/*
 * Turns NV12 pictures into RGB on the GPU with one render pass. `create` builds what does not
 * depend on the picture size, once per output format; `texture` then uses its group layout and
 * sampler to make the planes, the colour matrix buffer and the bind group for one size. `convert`
 * joins the pipeline with that bind group in a draw. A failing step ends the whole creation call
 * with a text, so no half-built object reaches the caller.
 */
#include <fmt/format.h>

#include "video/gpu/nv12.hpp"
#include "video/gpu/nv12_fs.hpp"
#include "video/gpu/nv12_vs.hpp"
#include "video/yuv_matrix.hpp"

namespace video::gpu {
namespace {

constexpr const char* kLabel = "nv12";

// The object, or the failure as "{label}: {message}".
template <typename T>
std::expected<T, std::string> made(std::expected<T, ::gpu::Error> result, std::string_view label) {
  if (!result) return std::unexpected(fmt::format("{}: {}", label, result.error().message));
  return std::move(*result);
}

// `CopyDst` lets picture bytes be copied in, `TextureBinding` lets the shader sample them; the
// plane has a single mip level and a single sample per texel.
std::expected<::gpu::Texture, std::string> plane(const ::gpu::Device& device, const char* label, std::uint32_t width,
                                                 std::uint32_t height, ::gpu::TextureFormat format) {
  return made(device.create_texture({label,
                                     {width, height, 1},
                                     1,
                                     1,
                                     ::gpu::TextureDimension::D2,
                                     format,
                                     ::gpu::TextureUsageBit::CopyDst | ::gpu::TextureUsageBit::TextureBinding}),
              label);
}

}  // namespace

std::expected<Nv12Converter, std::string> Nv12Converter::create(const ::gpu::Device& device,
                                                                ::gpu::TextureFormat output_format) {
  using ::gpu::ShaderStageBit;
  Nv12Converter c;
  c.output_format_ = output_format;
  const ::gpu::TextureBindingLayout plane_binding{::gpu::TextureSampleType::Float, ::gpu::TextureViewDimension::D2};
  // Only the fragment stage reads these: 0 the colour matrix, 1 the sampler, 2 luma, 3 chroma. The
  // numbers must match the bind group built in `texture`. Entries 2 and 3 have the same type, so
  // swapping the planes on one side would still fit the layout and just give wrong colours.
  const std::vector<::gpu::BindGroupLayoutEntry> entries{
      {0, ShaderStageBit::Fragment, ::gpu::BufferBindingLayout{}},
      {1, ShaderStageBit::Fragment, ::gpu::SamplerBindingLayout{}},
      {2, ShaderStageBit::Fragment, plane_binding},
      {3, ShaderStageBit::Fragment, plane_binding}};
  auto group_layout = made(device.create_bind_group_layout({kLabel, entries}), kLabel);
  if (!group_layout) return std::unexpected(group_layout.error());
  c.group_layout_ = *group_layout;
  // One module in the shader's own terms; GLSL builds its two stages apart.
  constexpr const char* kModule = "nv12.wgsl";
  auto vertex = made(device.create_shader_module({kModule, shaders::nv12_glsl_vs()}), kModule);
  if (!vertex) return std::unexpected(vertex.error());
  auto fragment = made(device.create_shader_module({kModule, shaders::nv12_glsl_fs()}), kModule);
  if (!fragment) return std::unexpected(fragment.error());
  c.vertex_ = *vertex;
  c.fragment_ = *fragment;
  auto layout = made(device.create_pipeline_layout({kLabel, {&c.group_layout_}}), kLabel);
  if (!layout) return std::unexpected(layout.error());
  c.pipeline_layout_ = *layout;
  ::gpu::RenderPipelineDescriptor d;
  d.label = kLabel;
  d.layout = &c.pipeline_layout_;
  // The empty list means no vertex buffers: the shader has to derive its positions from the vertex
  // index alone, which is why `convert` binds none before drawing.
  d.vertex = {&c.vertex_, "main", {}};
  // The pipeline is tied to this format, so a target given to `convert` must have it too. Without
  // a blend state the shader's colour replaces what the target held.
  d.fragment = ::gpu::FragmentState{&c.fragment_, "main", {{output_format, std::nullopt, ::gpu::ColorWriteBit::All}}};
  auto pipeline = made(device.create_render_pipeline(d), kLabel);
  if (!pipeline) return std::unexpected(pipeline.error());
  c.pipeline_ = *pipeline;
  ::gpu::SamplerDescriptor sampler;
  sampler.label = kLabel;
  // Chroma has fewer texels than luma, so linear filtering blends between neighbouring Cb, Cr
  // pairs where nearest sampling would show blocks.
  sampler.mag_filter = ::gpu::FilterMode::Linear;
  sampler.min_filter = ::gpu::FilterMode::Linear;
  auto made_sampler = made(device.create_sampler(sampler), kLabel);
  if (!made_sampler) return std::unexpected(made_sampler.error());
  c.sampler_ = *made_sampler;
  return c;
}

std::expected<Nv12Texture, std::string> Nv12Converter::texture(const ::gpu::Device& device, std::uint32_t width,
                                                               std::uint32_t height, bool bt709, bool full_range,
                                                               StagingMaker staging) const {
  Nv12Texture t;
  t.device_ = device;
  t.width_ = width;
  t.height_ = height;
  t.layout_ = staging_layout(width, height);
  t.make_staging_ = staging ? std::move(staging) : StagingMaker(make_staging);
  auto y = plane(device, "nv12 y", width, height, ::gpu::TextureFormat::R8Unorm);
  if (!y) return std::unexpected(y.error());
  // One texel holds a Cb, Cr pair shared by 2×2 luma pixels: a 1920×1080 picture needs 960×540 of
  // them.
  auto uv = plane(device, "nv12 uv", t.layout_.uv_width, t.layout_.uv_rows, ::gpu::TextureFormat::Rg8Unorm);
  if (!uv) return std::unexpected(uv.error());
  t.y_ = *y;
  t.uv_ = *uv;
  const Nv12Params params = yuv_to_rgb_matrix(bt709, full_range);
  auto buffer = made(device.create_buffer({"nv12 params", sizeof params,
                                           ::gpu::BufferUsageBit::Uniform | ::gpu::BufferUsageBit::CopyDst, false}),
                     "nv12 params");
  if (!buffer) return std::unexpected(buffer.error());
  t.params_ = *buffer;
  // The matrix depends only on the two colour flags, so it is uploaded once here, and `convert`
  // can run for each picture without touching it.
  if (auto written = device.get_queue().write_buffer(t.params_, 0, std::as_bytes(std::span(&params, 1))); !written)
    return std::unexpected(fmt::format("nv12 params: {}", written.error().message));
  auto y_view = made(t.y_.create_view(), "nv12 y");
  if (!y_view) return std::unexpected(y_view.error());
  auto uv_view = made(t.uv_.create_view(), "nv12 uv");
  if (!uv_view) return std::unexpected(uv_view.error());
  auto group = made(device.create_bind_group({kLabel,
                                              &group_layout_,
                                              {{0, ::gpu::BufferBinding{&t.params_}},
                                               {1, &sampler_},
                                               {2, &*y_view},
                                               {3, &*uv_view}}}),
                    kLabel);
  if (!group) return std::unexpected(group.error());
  t.bind_group_ = *group;
  // Filling the pool with three staging entries up front makes a failure to get them show here,
  // not during playback.
  for (int i = 0; i < 3; ++i) {
    auto entry = t.fresh_staging();
    if (!entry) return std::unexpected(entry.error());
    t.pool_->entries.push_back(std::move(*entry));
  }
  return t;
}

// Only records commands: nothing is uploaded or submitted here, so the planes must have their
// picture by the time the encoder's work runs. The target is cleared to opaque black first, so its
// old content never shows.
void Nv12Converter::convert(::gpu::CommandEncoder& encoder, const Nv12Texture& planes,
                            const ::gpu::TextureView& target) const {
  auto pass = encoder.begin_render_pass(
      {kLabel, {{&target, nullptr, ::gpu::LoadOp::Clear, ::gpu::StoreOp::Store, {0, 0, 0, 1}}}});
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, planes.bind_group());
  pass.draw(3);
  pass.end();
}

}  // namespace video::gpu
