#pragma once
// `Renderer`: the stage's 3-D renderer as every module outside this library
// reaches it. It draws the scene it was given into the caller's view once per
// frame, crossfading or cutting between scenes, with one 3-D text on top, and
// can time its passes. Used from one thread only. A failure comes back as its
// message for the caller to report; only a broken invariant, such as a thread
// the renderer cannot start, panics (base::panic).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "core/music_frame.hpp"
#include "core/scene.hpp"
#include "core/text.hpp"
#include "gpu/gpu.hpp"
#include "render/frame_timing.hpp"

namespace render {

// Where renderers on one device keep the cinematic pipeline set: the first
// renderer that needs it builds it (seconds on a software GPU) and the others
// given the same share use that one. Only renderers of one device with the
// built-in shader sources may share.
struct CinePipelineShare;
std::shared_ptr<CinePipelineShare> share_cine_pipelines();

struct RenderOptions {
  std::uint32_t scale = 1;  // supersampling of the HDR rendering, 1..4 (0 reads as 1)
  float density = 1.0f;     // scales element counts when a scene is prepared
  // The time the cinematic frames step by and poll their command files at;
  // a test holds it so that a frame is a function of its inputs.
  std::shared_ptr<base::Clock> clock = base::system_clock();
  // None: the renderer builds its own set.
  std::shared_ptr<CinePipelineShare> cine_share;
};

// One 3-D text on stage: its record, the bar it starts at and its length in bars.
struct TextCue {
  core::text::Text text;
  float start_bar = 0.0f;
  float bars = 0.0f;
  friend bool operator==(const TextCue&, const TextCue&) = default;
};

class Renderer {
 public:
  // A renderer of `width` x `height` (0 reads as 1), or why its pipelines,
  // meshes or targets could not be made (a size the device cannot hold among them).
  static std::expected<std::unique_ptr<Renderer>, std::string> create(const gpu::Gpu& gpu, std::uint32_t width,
                                                                      std::uint32_t height,
                                                                      const RenderOptions& options = {});
  virtual ~Renderer() = default;

  // Recreates the renderer's own targets for a new size; nothing when it is
  // unchanged. On an error the renderer keeps drawing at its old size.
  virtual std::expected<void, std::string> resize(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height) = 0;
  // Draws the current scene into `target` (a view of the renderer's size)
  // and submits its own commands.
  virtual std::expected<void, std::string> render(const gpu::Gpu& gpu, const core::features::MusicFrame& frame,
                                                  const gpu::TextureView& target) = 0;
  // Turns the GPU pass timing on or off; nothing when already so.
  virtual std::expected<void, std::string> set_cine_timing(const gpu::Gpu& gpu, bool on) = 0;
  // The pass timing while it is on.
  virtual CineTiming* cine_timing() = 0;

  // The folder the stage's assets are installed in (worlds, the dancers'
  // cast): no search for a shared file goes above it.
  virtual void set_assets_folder(const std::filesystem::path& folder) = 0;
  // Loads and compiles what `scene` needs (its paths resolved against `dir`)
  // without showing it.
  virtual std::expected<void, std::string> prewarm(const gpu::Gpu& gpu, const core::scene::Scene& scene,
                                                   const std::filesystem::path& dir) = 0;
  // Makes `scene` the one drawn, at once; on an error it counts as not shown.
  virtual std::expected<void, std::string> set_scene(const gpu::Gpu& gpu, const core::scene::Scene& scene,
                                                     const std::filesystem::path& dir) = 0;
  // Compiles the pipelines for drawing into views of `format`.
  virtual std::expected<void, std::string> prewarm_pipes(const gpu::Gpu& gpu, gpu::TextureFormat format) = 0;
  // Replaces the 3-D text; none clears it. The text shows until told otherwise.
  virtual void set_text(const gpu::Gpu& gpu, std::optional<TextCue> cue) = 0;
  // Returns once the meshes of the current text are built.
  virtual void wait_text(const gpu::Gpu& gpu) = 0;
  // Drops every loaded scene.
  virtual void clear_scenes() = 0;
};

}  // namespace render
