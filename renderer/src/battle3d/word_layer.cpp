#include "battle3d/word_layer.hpp"

#include "render/text_layer.hpp"

namespace scenewright::battle3d {
namespace {

// The renderer's text layer holds the word it is given; its meshing and
// drawing join with the cinematic path, so until then no word is ready.
class StageWordText final : public WordText {
 public:
  void set(const show_core::text::TextCue& cue) override { layer_.set(cue.text); }
  void prepare(const show_core::text::Text&) override {}
  void wait() override {}
  void update(const gpu::Gpu&, const show_core::features::MusicFrame&, const Palette&) override {}
  bool ready() const override { return layer_.draws(); }
  void draw_site(const gpu::Gpu&, gpu::CommandEncoder&, const SiteFrame&, TargetSize, const gpu::TextureView&,
                 const gpu::TextureView&) override {}

 private:
  show_render::visuals::text::TextLayer layer_;
};

}  // namespace

std::unique_ptr<WordText> make_word_text(const gpu::Gpu&) { return std::make_unique<StageWordText>(); }

bool update_word_layer(WordLayer& layer, const gpu::Gpu& gpu, const show_core::features::MusicFrame& frame,
                       const Palette& palette, const show_core::text::Text& command, bool sync) {
  if (!layer.last_set || layer.last_set->text != command) {
    layer.last_set = show_core::text::TextCue{command, std::nullopt, frame.bar};
    layer.text->set(*layer.last_set);
    if (sync) layer.text->wait();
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
  layer.text->set(*layer.last_set);
  return shown;
}

}  // namespace scenewright::battle3d
