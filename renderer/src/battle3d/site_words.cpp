/*
 * Wraps a `render::SiteWord` as the battle's `WordText`, passing each call straight on. The
 * wrapped word reports failures as values, while this interface returns nothing from `update` and
 * `draw_site`, so errors end in the log here.
 */
#include "renderer/battle3d/site_words.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/site_words.hpp"

namespace renderer::battle3d {
namespace {

// A word that cannot be updated or drawn is reported and left off the frame;
// the rest of the battle still draws.
void report(const std::expected<void, std::string>& result, std::string_view step) {
  if (!result) base::log_error(fmt::format("event=battle_word step={} error=\"{}\"", step, result.error()));
}

class SiteWordText final : public WordText {
 public:
  explicit SiteWordText(std::unique_ptr<render::SiteWord> word) : word_(std::move(word)) {}

  void set(const core::text::TextCue& cue) override { word_->set(cue); }
  void prepare(const core::text::Text& text) override { word_->prepare(text); }
  void wait() override { word_->wait(); }
  void update(const gpu::Gpu& gpu, const core::features::MusicFrame& frame, const Palette& palette) override {
    // A caller learns nothing of a failure from the call itself; `ready` is what tells whether
    // there is a word to draw.
    report(word_->update(gpu, frame, palette), "update");
  }
  bool ready() const override { return word_->ready(); }
  void draw_site(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder, const SiteFrame& site, TargetSize size,
                 const gpu::TextureView& colour, const gpu::TextureView& depth) override {
    report(word_->draw(gpu, encoder, site, size.width, size.height, colour, depth), "draw");
  }

 private:
  std::unique_ptr<render::SiteWord> word_;
};

}  // namespace

// Only failure to create the word goes back to the caller, as an error text; nothing is logged for
// it here.
std::expected<std::unique_ptr<WordText>, std::string> make_site_word_text(const gpu::Gpu& gpu) {
  auto word = render::SiteWord::create(gpu);
  if (!word) return std::unexpected(std::move(word.error()));
  return std::make_unique<SiteWordText>(std::move(*word));
}

}  // namespace renderer::battle3d
