/*
 * Keeps a word on screen while its replacement is still being built. `last_set` is the word asked
 * for and `last_ready` the last one that could be drawn.
 */
#include "renderer/battle3d/word_layer.hpp"

namespace renderer::battle3d {

bool start_word_layer(WordLayer& layer, const core::features::MusicFrame& frame, const core::text::Text& command) {
  // Only the text is compared, so a new bar with the same words does not restart them.
  if (layer.last_set && layer.last_set->text == command) return false;
  layer.last_set = core::text::TextCue{command, std::nullopt, frame.bar};
  layer.text->set(*layer.last_set);
  layer.waited = false;
  return true;
}

bool update_word_layer(WordLayer& layer, const gpu::Gpu& gpu, const core::features::MusicFrame& frame,
                       const Palette& palette, const core::text::Text& command, bool sync) {
  start_word_layer(layer, frame, command);
  if (sync && !layer.waited) {
    layer.text->wait();
    layer.waited = true;
  }
  layer.text->update(gpu, frame, palette);
  if (layer.text->ready()) {
    if (!layer.last_ready || layer.last_ready->text != command) layer.last_ready = layer.last_set;
    return true;
  }
  if (!layer.last_ready) return false;
  // The previous words stay on screen while the new ones build.
  layer.text->set(*layer.last_ready);
  layer.text->update(gpu, frame, palette);
  const bool shown = layer.text->ready();
  // The wanted word is put back, since `start_word_layer` will not set the same text again.
  layer.text->set(*layer.last_set);
  return shown;
}

}  // namespace renderer::battle3d
