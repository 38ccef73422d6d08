#pragma once
// What the stage needs of the 3-D renderer: it draws the current scene into
// the engine target once per frame and can time its passes. Tests put a
// renderer of their own behind the same interface.
#include <cstdint>
#include <memory>

#include "core/music_frame.hpp"
#include "gpu/gpu.hpp"

namespace scenewright {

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
  virtual gpu::CineTiming* cine_timing() = 0;
};

// The 3-D renderer for a `width` x `height` engine target.
std::unique_ptr<Renderer> make_scene_renderer(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height);

}  // namespace scenewright
