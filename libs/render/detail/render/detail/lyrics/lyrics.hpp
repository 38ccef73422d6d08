#pragma once
// `Lyrics`: the karaoke band the renderer can draw over its finished frame.
// The line being sung shows in large white capitals that light up from left
// to right as it is sung, the next line in smaller, dimmer capitals beneath
// it, with a soft glow round both; the picture is drawn on the processor
// (LyricRaster) only when the text changes, so every other frame costs one
// 80-byte uniform write and one full-screen pass. Render thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gpu/objects.hpp"
#include "render/detail/lyrics/raster.hpp"

namespace render::lyrics {

// What the band shows.
struct LyricState {
  std::string line;        // the line being sung (UTF-8)
  std::string next;        // the line after it
  std::uint64_t key = 0;   // names the line; only compared for equality
  float progress = 0.0f;   // sung share of `line`, 0 at its start, 1 at its end
  float on = 0.0f;         // the band's opacity, multiplying its light and its coverage
};

// The uniform "u" of the shader (std140, group 0 binding 0).
struct LyricU {
  std::array<float, 4> band{};    // target texture coordinates x0, y0, x1, y1 (y downwards)
  std::array<float, 4> state{};   // sweep position in texture u, `on`, floor reflection switch, unused
  std::array<float, 4> tint{};    // rgb
  std::array<float, 4> accent{};  // rgb of the next line
  std::array<float, 4> rows{};    // the texture rows drawn, lo and hi in 0..1
};
static_assert(sizeof(LyricU) == 80 && offsetof(LyricU, state) == 16 && offsetof(LyricU, tint) == 32 &&
              offsetof(LyricU, accent) == 48 && offsetof(LyricU, rows) == 64);

// The uniform of one frame over a target of width / height `aspect`: the
// band spans 86 % of the target's width from x 0.07 and keeps the image's
// 4 : 1 shape from y 0.36; white tint and accent, the floor reflection off,
// every row drawn.
LyricU lyric_uniform(float sweep, float on, float aspect);

class Lyrics {
 public:
  // The band with the compiled-in bold Inter (a face it cannot read
  // panics), its texture, uniform and bind group over `sampler`, which the
  // owner shares with it; no state. A GPU object that cannot be made comes
  // back as its message.
  static std::expected<Lyrics, std::string> create(const gpu::Device& device, const gpu::Sampler& sampler);

  // Replaces what the band shows; none hides it.
  void set_state(std::optional<LyricState> state) { state_ = std::move(state); }
  const std::optional<LyricState>& state() const { return state_; }

  // With a state: draws the picture again when its text changed, uploads it,
  // writes the frame's uniform and records one pass over `target` (of
  // `format`, width / height `aspect`) that keeps its picture and its alpha.
  // Without one nothing is recorded.
  std::expected<void, std::string> draw_lyrics(const gpu::Device& device, const gpu::Queue& queue,
                                               gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                                               gpu::TextureFormat format, float aspect);

  const LyricRaster& raster() const { return raster_; }
  // The pipelines made so far, one per target format.
  std::size_t pipeline_count() const { return pipelines_.size(); }

 private:
  explicit Lyrics(LyricRaster raster) : raster_(std::move(raster)) {}
  std::expected<gpu::RenderPipeline, std::string> pipeline_for(const gpu::Device& device, gpu::TextureFormat format);

  LyricRaster raster_;
  std::optional<LyricState> state_;
  gpu::Texture texture_;  // "lyrics": 1024 x 256 Rgba8Unorm
  gpu::TextureView view_;
  gpu::Buffer uniform_;   // "lyrics": one LyricU
  gpu::BindGroupLayout group_layout_;
  gpu::BindGroup group_;
  gpu::ShaderModule vertex_;
  gpu::ShaderModule fragment_;
  gpu::PipelineLayout pipeline_layout_;
  std::vector<std::pair<gpu::TextureFormat, gpu::RenderPipeline>> pipelines_;
};

}  // namespace render::lyrics
