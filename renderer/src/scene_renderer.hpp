#pragma once
// What the stage needs of the 3-D renderer: it loads and warms scenes, holds
// one 3-D text, draws the current scene into the engine target once per frame
// and can time its passes. Tests put a renderer of their own behind the same
// interface.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/music_frame.hpp"
#include "core/scene.hpp"
#include "core/text.hpp"
#include "gpu/gpu.hpp"
#include "render/frame_timing.hpp"

namespace scenewright {

// One 3-D text on stage: its record, the bar it starts at and its length in bars.
struct TextCue {
  show_core::text::Text text;
  float start_bar = 0.0f;
  float bars = 0.0f;
  friend bool operator==(const TextCue&, const TextCue&) = default;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Resizes the renderer's own targets.
  virtual void resize(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height) = 0;
  // Draws the current scene into `target` (an Rgba8UnormSrgb view of the
  // renderer's size) and submits its own commands.
  virtual void render(const gpu::Gpu& gpu, const show_core::features::MusicFrame& frame,
                      const gpu::TextureView& target) = 0;
  // Turns the GPU pass timing on or off; nothing when already so.
  virtual void set_cine_timing(const gpu::Gpu& gpu, bool on) = 0;
  // The pass timing while it is on, if the renderer has passes to time.
  virtual show_render::CineTiming* cine_timing() = 0;

  // Loads and compiles what `scene` needs (its paths resolved against `dir`)
  // without showing it.
  virtual std::expected<void, std::string> prewarm(const gpu::Gpu& gpu, const show_core::scene::Scene& scene,
                                                   const std::filesystem::path& dir) = 0;
  // Makes `scene` the one drawn; on an error it counts as not shown.
  virtual std::expected<void, std::string> set_scene(const gpu::Gpu& gpu, const show_core::scene::Scene& scene,
                                                     const std::filesystem::path& dir) = 0;
  // Compiles the pipelines for drawing into views of `format`.
  virtual void prewarm_pipes(const gpu::Gpu& gpu, gpu::TextureFormat format) = 0;
  // Replaces the 3-D text; none clears it.
  virtual void set_text(const gpu::Gpu& gpu, std::optional<TextCue> cue) = 0;
  // Returns once the meshes of the current text are built.
  virtual void wait_text(const gpu::Gpu& gpu) = 0;
  // Drops every loaded scene.
  virtual void clear_scenes() = 0;
};

// The 3-D renderer for a `width` x `height` engine target.
std::unique_ptr<Renderer> make_scene_renderer(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height);

}  // namespace scenewright
