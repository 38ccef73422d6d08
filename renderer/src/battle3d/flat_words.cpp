/*
 * Draws a battle word as one flat textured quad. `set` only stores the text; `update` paints it on
 * the CPU and uploads it when the text or colour has changed, and `draw_site` then draws the quad
 * with the site's camera. A word must be updated before it can be drawn, and `ready` tells whether
 * the last update worked.
 */
#include "renderer/battle3d/flat_words.hpp"

#include <algorithm>
#include <cmath>

#include "renderer/battle3d/battle_gpu.hpp"
#include "renderer/battle3d/battle_labels.hpp"
#include "renderer/battle3d/flat_drawing.hpp"

namespace renderer::battle3d {
namespace {

constexpr std::uint32_t kWordHeight = 96;  // pixels of a painted word
constexpr float kCharacterWidth = 0.62f;   // of the height, as the words are sized
constexpr Vec4 kWordTint{2, 2, 2, 1};      // HDR, so the words composite shows them bright

class FlatWordText final : public WordText {
 public:
  FlatWordText(BattlePrograms programs, BattleQuad quad) : programs_(std::move(programs)), quad_(std::move(quad)) {}

  void set(const core::text::TextCue& cue) override { text_ = cue.text; }
  void prepare(const core::text::Text&) override {}
  void wait() override {}  // painted in `update`

  void update(const gpu::Gpu& gpu, const core::features::MusicFrame&, const Palette& palette) override {
    ready_ = false;
    if (!text_) return;
    const std::string shown = text_->shown();
    // A colour index past the end of the palette falls back to white.
    const std::string colour = text_->color < palette.size() ? palette[text_->color] : "#ffffff";
    // The key holds all that the texture depends on, so an unchanged word costs no painting or
    // upload. Size is left out because it only scales the quad.
    if (std::string key = shown + "\n" + colour; key != painted_) {
      const auto count = static_cast<float>(std::max<std::size_t>(character_count(shown), 1));
      // Five characters give 96 * 5 * 0.62 = 297.6, so 298 pixels. From 35 characters on the width
      // stays at 2048, and empty text is sized as one character.
      const auto width =
          static_cast<std::uint32_t>(std::clamp(std::lround(kWordHeight * count * kCharacterWidth), 1L, 2048L));
      const auto pixels = render_elements_rgba(
          width, kWordHeight, {text_element("word", shown, {0, 0, 1, 1}, colour, "center")}, no_pictures());
      auto view = card_texture(gpu, width, kWordHeight, pixels);
      // On failure `painted_` keeps its old value and `ready_` stays false, so the next update
      // tries this word again.
      if (!view || !rebind_quad(gpu.device, programs_, quad_, *view, key)) return;
      painted_ = std::move(key);
      ratio_ = static_cast<float>(kWordHeight) / static_cast<float>(width);
    }
    ready_ = true;
  }

  bool ready() const override { return ready_; }

  void draw_site(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder, const SiteFrame& site, TargetSize,
                 const gpu::TextureView& colour, const gpu::TextureView&) override {
    // This also guards `text_` below: `ready_` turns true only once a text is set, and `set` never
    // clears it.
    if (!ready_) return;
    Mat4 view_projection;
    // The matrix is the 16 floats from index 44 and the aspect is float 67; both must match the
    // layout of `SiteFrame`.
    std::copy_n(&site[11 * 4], 16, view_projection.begin());
    const float aspect = site[16 * 4 + 3];
    const float width = text_->size * 3 * aspect;  // a share of the view's width on the layout plane
    if (!write_battle_quad(std::span(&quad_, 1), gpu.queue, 0, scaling(width, width * ratio_, 1), view_projection,
                           kWordTint, kWholeTexture))
      return;
    // `Load` keeps what is already in the target, so the word goes on top of it.
    auto pass = encoder.begin_render_pass(
        {"stage battle word", {{&colour, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}}}});
    pass.set_pipeline(programs_.quads);
    pass.set_bind_group(0, quad_.group);
    pass.draw(6);
    pass.end();
  }

 private:
  BattlePrograms programs_;
  BattleQuad quad_;
  std::optional<core::text::Text> text_;
  std::string painted_;  // the text and colour of the texture
  float ratio_ = 1;
  bool ready_ = false;
};

}  // namespace

std::expected<std::unique_ptr<WordText>, std::string> make_flat_word_text(const gpu::Gpu& gpu) {
  auto programs = make_battle_programs(gpu.device, kWordsFormat);
  if (!programs) return std::unexpected(programs.error());
  constexpr std::array<std::uint8_t, 4> kClear{0, 0, 0, 0};
  // The quad needs a texture to bind before the first word is painted, so it starts with one
  // transparent pixel.
  auto empty = card_texture(gpu, 1, 1, kClear);
  if (!empty) return std::unexpected(empty.error());
  auto quads = make_battle_quads(gpu.device, programs->group_layout, *empty, programs->sampler, 1);
  if (!quads) return std::unexpected(quads.error());
  return std::make_unique<FlatWordText>(std::move(*programs), std::move(quads->front()));
}

}  // namespace renderer::battle3d
