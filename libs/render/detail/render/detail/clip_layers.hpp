#pragma once
// Clip layers: short pre-encoded videos uploaded frame by frame into a
// texture and composited over a slot's image, or over the output on an
// empty stage. Frames are read through `clip::ClipSource`.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "clip/clip_source.hpp"
#include "core/clip_layer.hpp"
#include "gpu/objects.hpp"
#include "render/detail/classic/output_kind.hpp"
#include "render/detail/classic/pipelines.hpp"

namespace render {

using clip::BlockFormat;
using clip::ClipHeader;
using clip::ClipPixels;
using clip::ClipSource;

// The row pitch and row count of one frame's upload.
struct ClipUploadLayout {
  std::uint32_t bytes_per_row = 0;
  std::uint32_t rows = 0;
};
ClipUploadLayout clip_upload_layout(const ClipHeader& header, bool compressed);

struct ClipState {
  std::unique_ptr<ClipSource> source;
  ClipHeader header;
  bool looping = false;
  bool compressed = false;  // uploaded as BC blocks
  bool has_frame = false;
  std::uint32_t last_frame = 0;
  gpu::Texture texture;
  gpu::TextureView view;
  gpu::Buffer uniform;  // "clip": the opacity
  gpu::BindGroup group;
  classic::OutKind kind = classic::OutKind::clip(classic::ClipBlend::Over);
};

// A layer for `layer` reading `source`; its frames go up as BC blocks when
// the device has BC textures. A header past the clip picture cap is refused
// with `clip::refuse_picture_size`'s text before anything is made.
std::expected<ClipState, std::string> create_clip_state(const gpu::Device& device, const classic::ScenePipelines& pipelines,
                                                        std::unique_ptr<ClipSource> source,
                                                        const core::scene::ClipLayer& layer, bool bc_textures);

// Uploads the frame of every layer due at song time `t` when it changed. A
// frame that fails to decode leaves the texture as it was.
void update_clips(const gpu::Queue& queue, std::vector<ClipState>& clips, float t);

// Draws the layers in order into `target` (later layers cover earlier ones).
// With `clear_first` the target starts opaque black, through a "clear" pass
// when there are no layers.
std::expected<void, std::string> composite_clips(gpu::CommandEncoder& encoder, classic::ScenePipelines& pipelines,
                                                 const gpu::Device& device, const std::vector<ClipState>& clips,
                                                 const gpu::TextureView& target, gpu::TextureFormat format,
                                                 bool clear_first);

}  // namespace render
