#pragma once
// The 3-D text layer: one word in front of the camera, the shown text of one
// text record, extruded from glyph outlines and animated letter by letter
// through its enter, hold and exit. It owns everything between the cue and
// the GPU: the text mesh worker, the own cue and the scene's cue, the poses
// and letter rows of each frame, the buffers, the bind group, the pipelines
// and the draws. The renderer keeps one for its scene's text and the text the
// stage sets; the battle scene keeps three and draws them in its site style.
// Render thread only; the worker is the one other thread.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/music_frame.hpp"
#include "core/scene.hpp"
#include "core/text.hpp"
#include "gpu/gpu.hpp"
#include "render/detail/cine/passes.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/cine/text/letter_poses.hpp"
#include "render/detail/cine/text/records.hpp"
#include "render_text/worker.hpp"

namespace render::cine::text {

// The cinematic bind group layouts the text pipelines are joined with.
struct CineLayouts {
  const gpu::BindGroupLayout* frame = nullptr;      // group 0
  const gpu::BindGroupLayout* geometry = nullptr;   // group 1 of the geometry pass
  const gpu::BindGroupLayout* particles = nullptr;  // group 1 of the particle pass
};

// The layouts of the cinematic pipeline set: its frame group, its "cine io"
// geometry group and its particle splat group.
inline CineLayouts cine_layouts(const CinePipelines& set) {
  return {&set.frame_layout, &set.io_layout, &set.particles_layout};
}

struct TextPipelines {
  gpu::RenderPipeline geom;         // "text geom"
  gpu::ComputePipeline particles;   // "text particles"
};

// The render pipeline into the cinematic geometry pass and the particle
// program over the cinematic accumulators; group 2 is `text_layout`.
std::expected<TextPipelines, std::string> text_pipelines(const gpu::Device& device, const CineLayouts& layouts,
                                                         const gpu::BindGroupLayout& text_layout);

// The site pass's own objects; built on a layer's first site draw.
struct SiteState;

// The cue chosen for a frame and where it stands.
struct ShownCue {
  const SeededCue* cue = nullptr;
  core::text::CueClock clock;
};

class TextLayer {
 public:
  static std::expected<TextLayer, std::string> create(const gpu::Device& device);
  // A layer whose meshes come from `worker`.
  static std::expected<TextLayer, std::string> create(const gpu::Device& device, render_text::mesh::Worker worker);
  TextLayer(TextLayer&&) noexcept;
  TextLayer& operator=(TextLayer&&) noexcept;
  ~TextLayer();

  // Asks for the cue's mesh at once, then makes it the own cue (none clears
  // it); `seed` seeds its letters' randomness and its surface noise.
  void set(std::optional<core::text::TextCue> cue, std::uint64_t seed = 0);
  // Blocks until the meshes of `records`, then of the own cue, are built.
  void wait(std::span<const core::text::Text> records);
  // Asks for the meshes of `records` ahead of their use, without waiting.
  void prepare(std::span<const core::text::Text> records);

  // The frame's step: picks the cue (the own one over the scene's first text
  // element), clocks it at the music's bar, and when it is on and its mesh is
  // built uploads what changed and writes the rows and the uniform. Without
  // cinematic layouts no pipelines are built (the site pass needs none).
  // A GPU error leaves the layer not ready.
  std::expected<void, std::string> update(const gpu::Gpu& gpu, const CineLayouts* layouts,
                                          const core::features::MusicFrame& music,
                                          std::optional<std::span<const std::string>> palette,
                                          const core::scene::Scene* scene);

  // Builds the cinematic pipelines when the layer has none.
  std::expected<void, std::string> build_pipelines(const gpu::Device& device, const CineLayouts& layouts);

  // Records the word into a cinematic geometry pass whose groups 0 and 1 are bound.
  void draw_text_geometry(gpu::RenderPassEncoder& pass) const;
  // What the particle dispatch reads.
  TextParticles particles() const;

  // Records the site text pass: the lit word into `colour` with full alpha
  // and its view depth into the first channel of `aux`, both Rgba16Float of
  // `width` x `height`, their contents kept elsewhere. `globals` holds at
  // least 80 site values.
  std::expected<void, std::string> draw_site(const gpu::Device& device, const gpu::Queue& queue,
                                             gpu::CommandEncoder& encoder, std::span<const float> globals,
                                             std::uint32_t width, std::uint32_t height,
                                             const gpu::TextureView& colour, const gpu::TextureView& aux);

  // Builds the site pass's objects ahead of the first site draw (its
  // pipeline takes a while to compile), when the layer has none.
  std::expected<void, std::string> prepare_site(const gpu::Device& device);

  // The own cue's record, or nullptr.
  const core::text::Text* text() const { return own_ ? &own_->cue.text : nullptr; }
  const std::optional<SeededCue>& scene_cue() const { return scene_cue_; }
  bool ready() const { return ready_; }
  std::uint32_t vertex_count() const { return vertex_count_; }
  std::uint32_t particle_count() const { return particle_count_; }
  float visibility() const { return visibility_; }
  std::span<const LetterPose> poses() const { return poses_; }
  std::span<const GlyphU> rows() const { return rows_; }
  const TextU& uniform() const { return uniform_; }
  const GrowBuffer& vertices() const { return vertices_; }
  const GrowBuffer& data() const { return data_; }
  const gpu::BindGroup* bind_group() const { return group_ ? &*group_ : nullptr; }
  const gpu::BindGroupLayout& layout() const { return layout_; }
  const gpu::Buffer& uniform_buffer() const { return uniform_buffer_; }
  bool has_pipelines() const { return pipelines_.has_value(); }
  const SiteState* site() const { return site_.get(); }

 private:
  TextLayer(render_text::mesh::Worker worker, gpu::BindGroupLayout layout, gpu::Buffer uniform, GrowBuffer vertices,
            GrowBuffer data);
  void follow_scene(const core::scene::Scene* scene);
  std::optional<ShownCue> shown(float bar) const;
  std::expected<void, std::string> upload(const gpu::Gpu& gpu, const render_text::mesh::WordMesh& mesh);

  render_text::mesh::Worker worker_;
  std::vector<LetterPose> poses_;
  std::vector<GlyphU> rows_;
  std::optional<SeededCue> own_;
  std::optional<SeededCue> scene_cue_;
  std::optional<render_text::mesh::WordKey> uploaded_;
  bool ready_ = false;
  std::uint32_t vertex_count_ = 0;
  std::uint32_t particle_count_ = 0;
  float visibility_ = 0.0f;
  TextU uniform_{};
  std::unique_ptr<SiteState> site_;
  gpu::BindGroupLayout layout_;   // "text"
  gpu::Buffer uniform_buffer_;    // "text uniform"
  GrowBuffer vertices_;           // "text vertices"
  GrowBuffer data_;               // "text data"
  std::optional<TextPipelines> pipelines_;
  std::optional<gpu::BindGroup> group_;  // "text"
  render_text::mesh::SharedWordMesh mesh_;
};

}  // namespace render::cine::text
