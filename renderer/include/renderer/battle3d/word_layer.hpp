#pragma once
// The battle scene's 3-D words: a text layer behind the little the scene
// needs of it, and the word layer that keeps the last built word on screen
// while a changed one is still being meshed.
#include <memory>
#include <optional>

#include "core/music_frame.hpp"
#include "core/text.hpp"
#include "gpu/gpu.hpp"
#include "renderer/battle3d/battle_layout.hpp"
#include "renderer/battle3d/battle_math.hpp"

namespace renderer::battle3d {

// A 3-D text layer as the battle scene drives it.
class WordText {
 public:
  virtual ~WordText() = default;
  // Replaces the layer's text; its meshes are built in the background.
  virtual void set(const core::text::TextCue& cue) = 0;
  // Starts meshing a text that is not shown yet.
  virtual void prepare(const core::text::Text& text) = 0;
  // Blocks until the current text's meshes are built.
  virtual void wait() = 0;
  virtual void update(const gpu::Gpu& gpu, const core::features::MusicFrame& frame, const Palette& palette) = 0;
  // After `update`: the current text's words are built and can be drawn.
  virtual bool ready() const = 0;
  // Records the current word: lit colour into `colour`, view depth into `depth`.
  virtual void draw_site(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder, const SiteFrame& site, TargetSize size,
                         const gpu::TextureView& colour, const gpu::TextureView& depth) = 0;
};

struct WordLayer {
  std::unique_ptr<WordText> text;
  std::optional<core::text::TextCue> last_set;
  std::optional<core::text::TextCue> last_ready;
  bool waited = false;  // for the meshes of `last_set`
};

// Gives the layer `command` when it changed (a cue for good at the frame's
// bar), so that its meshes build while other layers are still being given
// theirs. True when it changed.
bool start_word_layer(WordLayer& layer, const core::features::MusicFrame& frame, const core::text::Text& command);

// Gives the layer `command` (a changed command starts a cue for good at the
// frame's bar; with `sync`, waits for its meshes) and updates it for the
// frame. True when the layer has words to draw: the new ones, or while they
// build, the last ones that were ready.
bool update_word_layer(WordLayer& layer, const gpu::Gpu& gpu, const core::features::MusicFrame& frame,
                       const Palette& palette, const core::text::Text& command, bool sync);

}  // namespace renderer::battle3d
