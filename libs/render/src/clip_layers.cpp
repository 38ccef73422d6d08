/*
 * Plays clip layers: each clip gets a texture sized from its header, receives the frame due at the
 * current time, and is drawn full screen onto a target. A ClipState owns its source, texture and
 * bind group, and remembers the last frame uploaded so an unchanged one costs no copy. Create the
 * states first, then call update_clips before composite_clips, which draws whatever the textures
 * hold. Texture size, format and upload layout all follow the same compressed flag and must agree.
 */
#include "render/detail/clip_layers.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "render/detail/classic/output_stage.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/records.hpp"

namespace render {
namespace {

constexpr gpu::Color kOpaqueBlack{0, 0, 0, 1};

// Over is reached by leaving the switch, so a value outside the enumerators also ends up as Over.
classic::ClipBlend blend_of(core::scene::Blend blend) {
  switch (blend) {
    case core::scene::Blend::Add: return classic::ClipBlend::Add;
    case core::scene::Blend::Screen: return classic::ClipBlend::Screen;
    case core::scene::Blend::Over: break;
  }
  return classic::ClipBlend::Over;
}

// The header's block format matters only when compressed; otherwise frames are expanded to four
// bytes per pixel.
gpu::TextureFormat texture_format(const ClipHeader& header, bool compressed) {
  if (!compressed) return gpu::TextureFormat::Rgba8UnormSrgb;
  return header.format == BlockFormat::Bc1 ? gpu::TextureFormat::Bc1RgbaUnormSrgb
                                           : gpu::TextureFormat::Bc3RgbaUnormSrgb;
}

// A block-compressed texture holds whole 4 x 4 blocks, so an odd-sized clip's
// texture takes the padding of its last block row and column.
gpu::Extent3d clip_texture_size(const ClipHeader& header, bool compressed) {
  const std::uint32_t width = std::max(header.width, 1u);
  const std::uint32_t height = std::max(header.height, 1u);
  if (!compressed) return {width, height, 1};
  // Rounds each side up to a multiple of 4, so a 30 by 17 clip gets a 32 by 20 texture.
  return {(width + 3) / 4 * 4, (height + 3) / 4 * 4, 1};
}

}  // namespace

// Gives bytes per row and the number of rows, where a compressed row is a row of blocks. A 30 by
// 17 clip takes 120 bytes by 17 rows uncompressed, and 64 bytes by 5 rows as Bc1.
ClipUploadLayout clip_upload_layout(const ClipHeader& header, bool compressed) {
  if (!compressed) return {header.width * 4, header.height};
  const std::uint32_t block_bytes = header.format == BlockFormat::Bc1 ? 8 : 16;
  return {(header.width + 3) / 4 * block_bytes, (header.height + 3) / 4};
}

std::expected<ClipState, std::string> create_clip_state(const gpu::Device& device, const classic::ScenePipelines& pipelines,
                                                        std::unique_ptr<ClipSource> source,
                                                        const core::scene::ClipLayer& layer, bool bc_textures) {
  // The texture is sized from the header before any frame is read: past the
  // reader's own picture cap nothing is made.
  if (auto refused = clip::refuse_picture_size(source->header())) return std::unexpected(std::move(*refused));
  return detail::guarded([&] {
    using detail::made;
    ClipState clip;
    // The header is copied out first, because the move on the next line leaves source null.
    clip.header = source->header();
    clip.source = std::move(source);
    clip.looping = layer.loop;
    clip.compressed = bc_textures;
    clip.kind = classic::OutKind::clip(blend_of(layer.blend));
    gpu::TextureDescriptor d;
    d.label = "clip";
    d.size = clip_texture_size(clip.header, clip.compressed);
    d.format = texture_format(clip.header, clip.compressed);
    d.usage = gpu::TextureUsageBit::TextureBinding | gpu::TextureUsageBit::CopyDst;
    clip.texture = made(device.create_texture(d), "clip");
    clip.view = made(clip.texture.create_view(), "clip");
    // Opacity is written once here; neither update_clips nor composite_clips changes it
    // afterwards.
    const Params opacity{{layer.opacity, 0, 0, 0}};
    clip.uniform = detail::buffer_with(device, "clip", gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst,
                                       std::as_bytes(std::span(&opacity, 1)));
    // The post layout has two texture entries and a clip has one image, so the same view fills
    // both.
    clip.group = made(device.create_bind_group({"post",
                                                &pipelines.post_layout,
                                                {{0, gpu::BufferBinding{&clip.uniform}},
                                                 {1, &pipelines.linear_sampler},
                                                 {2, &clip.view},
                                                 {3, &clip.view}}}),
                      "clip");
    return clip;
  });
}

void update_clips(const gpu::Queue& queue, std::vector<ClipState>& clips, float t) {
  for (ClipState& clip : clips) {
    const std::uint32_t index = clip.header.frame_at(clip.looping, static_cast<double>(t));
    // The has_frame test is needed for the first upload, when last_frame does not yet name a real
    // frame.
    if (clip.has_frame && index == clip.last_frame) continue;
    auto pixels = clip.compressed ? clip.source->frame_bc(index) : clip.source->frame_rgba(index);
    if (!pixels) continue;  // the last good frame stays up
    const ClipUploadLayout layout = clip_upload_layout(clip.header, clip.compressed);
    // A frame shorter than its layout is skipped, as the copy would need more bytes than it holds.
    // The product is taken in 64 bits so it cannot wrap.
    if (pixels->bytes.size() < std::uint64_t{layout.bytes_per_row} * layout.rows) continue;
    const gpu::TexelCopyTextureInfo destination{&clip.texture, 0, {0, 0, 0}};
    // The texture keeps its contents when the write fails; the frame goes on.
    (void)queue.write_texture(destination, std::as_bytes(std::span(pixels->bytes)),
                              {0, layout.bytes_per_row, layout.rows}, clip_texture_size(clip.header, clip.compressed));
    // Set only past the checks above, so a frame that could not be read is asked for again on the
    // next call.
    clip.has_frame = true;
    clip.last_frame = index;
  }
}

std::expected<void, std::string> composite_clips(gpu::CommandEncoder& encoder, classic::ScenePipelines& pipelines,
                                                 const gpu::Device& device, const std::vector<ClipState>& clips,
                                                 const gpu::TextureView& target, gpu::TextureFormat format,
                                                 bool clear_first) {
  // With no clip to carry the clear, an empty pass does it through its load operation.
  if (clear_first && clips.empty()) {
    gpu::RenderPassColorAttachment attachment{&target, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store,
                                              kOpaqueBlack};
    encoder.begin_render_pass({"clear", {attachment}, std::nullopt, std::nullopt}).end();
    return {};
  }
  // Only the first clip clears. Later ones load the target and blend over it in vector order.
  bool clear = clear_first;
  for (const ClipState& clip : clips) {
    auto pipeline = classic::output_pipeline(pipelines, device, clip.kind, format);
    // Clips drawn before the error stay recorded in the encoder.
    if (!pipeline) return std::unexpected(pipeline.error());
    const classic::Load load = clear ? classic::Load{kOpaqueBlack} : classic::Load{classic::kKeep};
    classic::draw_fullscreen(encoder, target, load, *pipeline, clip.group);
    clear = false;
  }
  return {};
}

}  // namespace render
