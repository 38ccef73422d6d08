#pragma once
// One 3-D word drawn in the site style, as the stage's battle scene uses it:
// a text layer of its own, fed a cue, updated each frame with the scene's
// four palette colours and drawn lit into the site's HDR target with its view
// depth into the site's auxiliary target. Render thread only.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "core/music_frame.hpp"
#include "core/text.hpp"
#include "gpu/gpu.hpp"

namespace render {

class SiteWord {
 public:
  // A word with its own text mesh worker and its site pipeline built, or why
  // its buffers or pipeline could not be made.
  static std::expected<std::unique_ptr<SiteWord>, std::string> create(const gpu::Gpu& gpu);
  virtual ~SiteWord() = default;

  // Replaces the cue; its mesh is asked for at once.
  virtual void set(const core::text::TextCue& cue) = 0;
  // Asks for the mesh of a text not shown yet.
  virtual void prepare(const core::text::Text& text) = 0;
  // Blocks until the cue's mesh is built.
  virtual void wait() = 0;
  // The frame's poses, rows and uniform; colour indexes read `palette`
  // ("#rrggbb" texts).
  virtual std::expected<void, std::string> update(const gpu::Gpu& gpu, const core::features::MusicFrame& frame,
                                                  std::span<const std::string> palette) = 0;
  // After `update`: the cue is on and its mesh is built.
  virtual bool ready() const = 0;
  // Records the word into `colour` and `aux` (both Rgba16Float, `width` x
  // `height`) over the site's camera, light and sky in `globals` (at least 80).
  virtual std::expected<void, std::string> draw(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder,
                                                std::span<const float> globals, std::uint32_t width,
                                                std::uint32_t height, const gpu::TextureView& colour,
                                                const gpu::TextureView& aux) = 0;
};

}  // namespace render
