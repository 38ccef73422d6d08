/*
 * Builds the GPU side of the battle picture: two pipelines that share one bind group layout, a row
 * of quads with a uniform buffer each, and the textures they sample. The programs come first,
 * because their layout and sampler go into the bind group of each quad. From then on a quad
 * changes in two independent ways: rebinding swaps its texture and key, while writing sets its
 * placement and tint for one frame and marks it used. Errors come back as text, and each function
 * stops at its first one.
 */
#include "renderer/battle3d/battle_gpu.hpp"

#include <fmt/format.h>

#include "renderer/battle_fs_quad.hpp"
#include "renderer/battle_fs_words.hpp"
#include "renderer/battle_vs_quad.hpp"
#include "renderer/battle_vs_words.hpp"
#include "renderer/gpu_result.hpp"
#include "renderer/pipeline_parts.hpp"

namespace renderer::battle3d {
std::expected<BattlePrograms, std::string> make_battle_programs(const gpu::Device& device, gpu::TextureFormat format) {
  using gpu::ShaderStageBit;
  const auto both = ShaderStageBit::Vertex | ShaderStageBit::Fragment;
  // Quads and words are drawn with this one layout, so any group made elsewhere for either
  // pipeline must fill the same three slots: 0 a uniform buffer, 1 a 2D float texture, 2 a
  // sampler.
  auto group_layout =
      made(device.create_bind_group_layout(
               {kBattleLabel,
                {{0, both, gpu::BufferBindingLayout{}},
                 {1, both, gpu::TextureBindingLayout{gpu::TextureSampleType::Float, gpu::TextureViewDimension::D2}},
                 {2, both, gpu::SamplerBindingLayout{}}}}),
           kBattleLabel);
  if (!group_layout) return std::unexpected(group_layout.error());
  auto layout = made(device.create_pipeline_layout({kBattleLabel, {&*group_layout}}), kBattleLabel);
  if (!layout) return std::unexpected(layout.error());

  // Quads are scaled and turned on screen, so texels seldom line up with pixels; linear filtering
  // blends the neighbours both when enlarging and when shrinking.
  gpu::SamplerDescriptor linear;
  linear.label = kBattleLabel;
  linear.mag_filter = gpu::FilterMode::Linear;
  linear.min_filter = gpu::FilterMode::Linear;
  auto sampler = made(device.create_sampler(linear), kBattleLabel);
  if (!sampler) return std::unexpected(sampler.error());

  // Premultiplied blending expects colour that is already multiplied by its alpha, which
  // quad_uniform does for the tint.
  auto quads = premultiplied_pipeline(device, kBattleLabel, *layout, battle_shaders::stage_battle_glsl_vs_quad(),
                                      battle_shaders::stage_battle_glsl_fs_quad(), format);
  if (!quads) return std::unexpected(quads.error());
  auto words = premultiplied_pipeline(device, kBattleLabel, *layout, battle_shaders::stage_battle_glsl_vs_words(),
                                      battle_shaders::stage_battle_glsl_fs_words(), format);
  if (!words) return std::unexpected(words.error());
  return BattlePrograms{*group_layout, *sampler, *quads, *words};
}

// Gives all quads the same starting texture. No key is set here, so a quad without a key is one
// that has not been rebound yet.
std::expected<std::vector<BattleQuad>, std::string> make_battle_quads(const gpu::Device& device,
                                                                      const gpu::BindGroupLayout& layout,
                                                                      const gpu::TextureView& view,
                                                                      const gpu::Sampler& sampler, std::size_t count) {
  std::vector<BattleQuad> quads(count);
  for (BattleQuad& quad : quads) {
    // Each quad needs its own buffer: queue writes take effect before the submitted draws run, so
    // with a shared buffer every quad would be drawn with the last values written.
    auto uniform = made(device.create_buffer({"stage battle quad", sizeof(QuadUniform),
                                              gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst, false}),
                        "stage battle quad");
    if (!uniform) return std::unexpected(uniform.error());
    quad.uniform = *uniform;
    auto group = made(device.create_bind_group(
                          {kBattleLabel, &layout, {{0, gpu::BufferBinding{&quad.uniform}}, {1, &view}, {2, &sampler}}}),
                      kBattleLabel);
    if (!group) return std::unexpected(group.error());
    quad.group = *group;
  }
  return quads;
}

// Swaps only the texture of a quad; its uniform buffer stays, so placement already written remains
// valid. The group is replaced after creation succeeds, and a failure therefore leaves the old
// picture together with its old key.
std::expected<void, std::string> rebind_quad(const gpu::Device& device, const BattlePrograms& programs,
                                             BattleQuad& quad, const gpu::TextureView& view, std::string key) {
  auto group =
      made(device.create_bind_group({kBattleLabel,
                                     &programs.group_layout,
                                     {{0, gpu::BufferBinding{&quad.uniform}}, {1, &view}, {2, &programs.sampler}}}),
           kBattleLabel);
  if (!group) return std::unexpected(group.error());
  quad.group = *group;
  quad.key = std::move(key);
  return {};
}

// The index is not checked against the span, so callers must pass one below its size. The whole
// uniform is rewritten at offset 0.
std::expected<void, std::string> write_battle_quad(std::span<BattleQuad> quads, const gpu::Queue& queue,
                                                   std::size_t index, const Mat4& model, const Mat4& view_projection,
                                                   const Vec4& tint, const Vec4& uv) {
  BattleQuad& quad = quads[index];
  const QuadUniform uniform = quad_uniform(model, view_projection, tint, uv);
  if (auto written = queue.write_buffer(quad.uniform, 0, std::as_bytes(std::span(&uniform, 1))); !written)
    return std::unexpected(fmt::format("stage battle quad: {}", written.error().message));
  // Set only after the write went through, because the draw loop skips quads that are not marked.
  quad.used = true;
  return {};
}

// Expects tightly packed rows of four bytes per pixel, so bytes must hold width * height * 4 of
// them; a 1 by 1 card needs 4. The sRGB format makes sampling return linear colour, which matches
// the linear tints it is combined with.
std::expected<gpu::TextureView, std::string> card_texture(const gpu::Gpu& gpu, std::uint32_t width,
                                                          std::uint32_t height, std::span<const std::uint8_t> bytes) {
  constexpr const char* kCardLabel = "stage battle card";
  auto texture = made(gpu.device.create_texture({kCardLabel,
                                                 {width, height, 1},
                                                 1,
                                                 1,
                                                 gpu::TextureDimension::D2,
                                                 gpu::TextureFormat::Rgba8UnormSrgb,
                                                 gpu::TextureUsageBit::CopyDst | gpu::TextureUsageBit::TextureBinding}),
                      kCardLabel);
  if (!texture) return std::unexpected(texture.error());
  if (auto written =
          gpu.queue.write_texture({&*texture}, std::as_bytes(bytes), {0, width * 4, height}, {width, height, 1});
      !written)
    return std::unexpected(fmt::format("{}: {}", kCardLabel, written.error().message));
  return made(texture->create_view({kCardLabel}), kCardLabel);
}

// Used for the words' colour and also for their depth, which is likewise stored in a colour
// format. The target is both rendered to and sampled, hence the two usage bits.
std::expected<gpu::TextureView, std::string> words_target(const gpu::Gpu& gpu, const std::string& label,
                                                          TargetSize size) {
  auto texture =
      made(gpu.device.create_texture({label,
                                      {size.width, size.height, 1},
                                      1,
                                      1,
                                      gpu::TextureDimension::D2,
                                      kWordsFormat,
                                      gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::TextureBinding}),
           label);
  if (!texture) return std::unexpected(texture.error());
  return made(texture->create_view({label}), label);
}

}  // namespace renderer::battle3d
