/*
 * Draws the lyric picture as a blended full-screen pass over a target. `create` builds the GPU
 * objects that do not depend on the target's format, while pipelines are made the first time a
 * format is seen. `draw_lyrics` asks the raster for the current text, uploads the image only if it
 * was redrawn, then writes the uniform and records the pass. The raster's image and sweep curve
 * and the texture have to describe the same text, which is why a failed upload makes the raster
 * forget what it showed.
 */
#include "render/detail/lyrics/lyrics.hpp"

#include <algorithm>
#include <span>

#include "render/detail/classic/output_stage.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/shaders.hpp"

namespace render::lyrics {
namespace {

using detail::made;
using gpu::BlendFactor;
using gpu::ShaderStageBit;

// Four bytes per RGBA8 pixel with no padding between rows; this has to agree with the texture
// format chosen in `create` and with the raster's image layout.
constexpr std::uint32_t kRowBytes = kImageWidth * 4;

}  // namespace

// The band spans 0.07 to 0.93 of the width, and its height grows with `aspect` so that the picture
// keeps its proportions. For an aspect of 16/9 the lower edge is 0.36 + 0.215 x 1.778 = 0.742.
LyricU lyric_uniform(float sweep, float on, float aspect) {
  LyricU u;
  u.band = {0.07f, 0.36f, 0.93f, 0.36f + 0.215f * aspect};  // 0.215 = 0.86 x 256 / 1024
  u.state = {sweep, on, 0.0f, 0.0f};
  u.tint = {1.0f, 1.0f, 1.0f, 0.0f};
  u.accent = {1.0f, 1.0f, 1.0f, 0.0f};
  u.rows = {0.0f, 1.0f, 0.0f, 0.0f};
  return u;
}

std::expected<Lyrics, std::string> Lyrics::create(const gpu::Device& device, const gpu::Sampler& sampler) {
  LyricFont font = LyricFont::inter_bold();
  return detail::guarded([&] {
    gpu::TextureDescriptor image;
    image.label = "lyrics";
    image.size = {kImageWidth, kImageHeight, 1};
    image.format = gpu::TextureFormat::Rgba8Unorm;
    image.usage = gpu::TextureUsageBit::CopyDst | gpu::TextureUsageBit::TextureBinding;
    auto texture = made(device.create_texture(image), "lyrics texture");
    auto uniform = made(
        device.create_buffer({"lyrics", sizeof(LyricU), gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst}),
        "lyrics uniform");
    auto group_layout = made(
        device.create_bind_group_layout(
            {"lyrics",
             {{0, ShaderStageBit::Fragment, gpu::BufferBindingLayout{}},
              {1, ShaderStageBit::Fragment, gpu::SamplerBindingLayout{gpu::SamplerBindingType::Filtering}},
              {2, ShaderStageBit::Fragment, gpu::TextureBindingLayout{}}}}),
        "lyrics bind group layout");
    auto view = made(texture.create_view(), "lyrics texture view");
    auto group = made(device.create_bind_group({"lyrics",
                                                &group_layout,
                                                {{0, gpu::BufferBinding{&uniform}}, {1, &sampler}, {2, &view}}}),
                      "lyrics bind group");
    auto vertex = made(device.create_shader_module({"lyrics", render::shaders::full_vert()}), "lyrics shader");
    auto fragment = made(device.create_shader_module({"lyrics", render::shaders::lyrics_frag()}), "lyrics shader");
    Lyrics lyrics{LyricRaster(std::move(font))};
    // The layout descriptor points at the local `group_layout`, so this must run before that local
    // is moved into the object below. The bind group above depends on the local uniform and view
    // in the same way.
    lyrics.pipeline_layout_ =
        made(device.create_pipeline_layout({"lyrics", {&group_layout}}), "lyrics pipeline layout");
    lyrics.texture_ = std::move(texture);
    lyrics.view_ = std::move(view);
    lyrics.uniform_ = std::move(uniform);
    lyrics.group_layout_ = std::move(group_layout);
    lyrics.group_ = std::move(group);
    lyrics.vertex_ = std::move(vertex);
    lyrics.fragment_ = std::move(fragment);
    return lyrics;
  });
}

// Looks for a pipeline already built for this format and otherwise builds and stores one. A failed
// build is not stored, so the next call with that format tries again.
std::expected<gpu::RenderPipeline, std::string> Lyrics::pipeline_for(const gpu::Device& device,
                                                                     gpu::TextureFormat format) {
  auto cached = std::find_if(pipelines_.begin(), pipelines_.end(),
                             [&](const auto& entry) { return entry.first == format; });
  if (cached != pipelines_.end()) return cached->second;
  // Premultiplied light over the target; the target's alpha stays.
  const gpu::BlendState over{{gpu::BlendOperation::Add, BlendFactor::One, BlendFactor::OneMinusSrcAlpha},
                             {gpu::BlendOperation::Add, BlendFactor::Zero, BlendFactor::One}};
  gpu::RenderPipelineDescriptor d;
  d.label = "lyrics";
  d.layout = &pipeline_layout_;
  d.vertex = {&vertex_, "main", {}};
  d.fragment = gpu::FragmentState{&fragment_, "main", {{format, over, gpu::ColorWriteBit::All}}};
  auto pipeline = device.create_render_pipeline(d);
  if (!pipeline) return std::unexpected("lyrics pipeline: " + pipeline.error().message);
  pipelines_.emplace_back(format, *pipeline);
  return *pipeline;
}

std::expected<void, std::string> Lyrics::draw_lyrics(const gpu::Device& device, const gpu::Queue& queue,
                                                     gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                                                     gpu::TextureFormat format, float aspect) {
  // With no lyric state this succeeds without recording a pass, so the target keeps what it holds.
  if (!state_) return {};
  const LyricState& state = *state_;
  return detail::guarded([&] {
    // `show` returns false while the key and both lines are unchanged, so those frames skip the
    // upload and only move the sweep.
    if (raster_.show(state.key, state.line, state.next)) {
      auto uploaded = queue.write_texture({&texture_}, std::as_bytes(raster_.image()), {0, kRowBytes, kImageHeight},
                                          {kImageWidth, kImageHeight, 1});
      // The texture does not show the new text: draw it again next frame.
      if (!uploaded) raster_.forget();
      // The result is moved from here, so the check that forgets the text has to come first.
      made(std::move(uploaded), "lyrics upload");
    }
    // This has to follow `show`, which replaces the sweep curve when the text changes. It runs for
    // an unchanged picture too, because progress moves on between redraws.
    const float sweep = sweep_position(raster_.sweep(), state.progress);
    auto pipeline = made(pipeline_for(device, format));
    const LyricU u = lyric_uniform(sweep, state.on, aspect);
    made(queue.write_buffer(uniform_, 0, std::as_bytes(std::span(&u, 1))), "lyrics uniform");
    classic::draw_fullscreen(encoder, target, classic::kKeep, pipeline, group_);
  });
}

}  // namespace render::lyrics
