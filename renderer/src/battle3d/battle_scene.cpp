/*
 * Draws one battle frame over an existing target: timer and score words as 3D text, and the bar,
 * name strip, supporter cards and gift burst as textured quads. Creation prepares all quads and
 * word layers once. Each frame then starts the words, writes the quads it needs into fixed slots,
 * and only at the end records and submits the passes. Textures are redrawn when a content key
 * changes, not per frame, and words reach the target through shared offscreen textures. The passes
 * have no depth test between the parts, so draw order decides what lies on top.
 */
#include "renderer/battle3d/battle_scene.hpp"

#include <cmath>

#include "renderer/battle3d/battle_labels.hpp"
#include "renderer/battle3d/big_gift_burst.hpp"
#include "renderer/battle3d/picture_fetch.hpp"
#include "renderer/battle3d/site_words.hpp"
#include "renderer/gpu_result.hpp"

namespace renderer::battle3d {

using stage_overlay::model::Element;
using stage_overlay::model::Kind;

// Every condition must hold; a null battle is accepted and gives false.
bool battle_scene_due(bool battle_screens, BattleStyle style, const stage_overlay::model::BattleState* battle,
                      bool world, bool has_layout) {
  return battle_screens && style == BattleStyle::ThreeD && battle && battle->active && world && has_layout;
}

// What one render call shares with its helpers. It holds references to the arguments of that call,
// so it must not outlive it. Drawing a word fills its entry in sites, and encode skips layers
// whose entry is empty.
struct BattleScene::Frame {
  const gpu::Gpu& gpu;
  const stage_overlay::model::OverlayLayout& layout;
  const stage_overlay::model::BattleState& battle;
  const core::features::MusicFrame& input;
  std::uint64_t now_ms;
  bool blocking;
  float aspect;
  LayoutPlane plane;
  Mat4 view_projection;
  Sides sides;
  SideColours colours;
  Palette palette;
  RebuildAllowance allowance;
  std::array<std::optional<Mat4>, kWordLayers> sites;  // the words drawn this frame
};

std::expected<std::unique_ptr<BattleScene>, std::string> BattleScene::create(const gpu::Gpu& gpu, Options options) {
  std::unique_ptr<BattleScene> scene(new BattleScene);
  auto programs = make_battle_programs(gpu.device);
  if (!programs) return std::unexpected(programs.error());
  scene->programs_ = std::move(*programs);
  constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
  // All quads start on this white pixel. The two bars are never rebound, so their tint alone gives
  // their colour.
  auto white = card_texture(gpu, 1, 1, kWhite);
  if (!white) return std::unexpected(white.error());
  auto quads =
      make_battle_quads(gpu.device, scene->programs_.group_layout, *white, scene->programs_.sampler, kQuadCount);
  if (!quads) return std::unexpected(quads.error());
  scene->quads_ = std::move(*quads);
  for (WordLayer& layer : scene->words_) {
    if (options.word_text) {
      layer.text = options.word_text();
      continue;
    }
    auto text = make_site_word_text(gpu);
    if (!text) return std::unexpected(text.error());
    layer.text = std::move(*text);
  }
  scene->pictures_ = std::make_unique<PictureCache>(options.fetch ? options.fetch : FetchPicture(fetch_battle_picture),
                                                    PictureCache::Options{.keep_rgba = true});
  return scene;
}

// Any error returns before encode, so nothing is submitted for that frame and the target keeps
// what it had.
std::expected<void, std::string> BattleScene::render(const gpu::Gpu& gpu, const gpu::TextureView& target,
                                                     std::uint32_t width, std::uint32_t height,
                                                     const stage_overlay::model::OverlayLayout& layout,
                                                     const stage_overlay::model::BattleState& battle,
                                                     const core::features::MusicFrame& input, std::uint64_t now_ms,
                                                     bool blocking) {
  const float aspect = aspect_of(width, height);
  const Element* score = first_visible(layout, Kind::Score);
  const SideColours colours = side_colours(score);
  Frame f{.gpu = gpu,
          .layout = layout,
          .battle = battle,
          .input = input,
          .now_ms = now_ms,
          .blocking = blocking,
          .aspect = aspect,
          .plane = LayoutPlane{aspect},
          .view_projection = projection(aspect),
          .sides = sides_of(battle),
          .colours = colours,
          .palette = palette_of(colours),
          .allowance = RebuildAllowance(blocking),
          .sites = {}};

  pictures_->pump(blocking);
  for (std::string_view link : battle.picture_links()) (void)pictures_->want(link);  // keeps them requested
  // Marks are cleared each frame, so a slot that nothing writes this time is not drawn, even
  // though its texture and key stay for later.
  for (BattleQuad& quad : quads_) quad.used = false;

  const Element* timer = first_visible(layout, Kind::Timer);
  // All words are started before the first one is updated. The result is kept for draw_timer,
  // which needs to know whether the text just changed.
  const bool timer_changed = start_words(f, timer, score);
  if (timer) draw_timer(f, *timer, timer_changed);
  if (score) {
    draw_scores(f, *score);
    if (auto drawn = draw_bar(f, box_of(*score)); !drawn) return drawn;
    if (auto drawn = draw_strip(f, box_of(*score)); !drawn) return drawn;
  }
  for (const Element& element : layout.elements)
    if (element.visible && element.kind.id() == Kind::Mvps)
      if (auto drawn = draw_cards(f, element); !drawn) return drawn;
  if (auto drawn = draw_big_gift(f); !drawn) return drawn;
  if (auto made = make_words_targets(gpu, words_target_size(width, height)); !made) return made;
  return encode(f, target);
}

// The position is the centre of the quad, not its corner.
std::expected<void, std::string> BattleScene::put_quad(Frame& f, std::size_t slot, float u, float v, float w, float h,
                                                       float yaw, const Vec4& tint, const Vec4& uv) {
  return write_battle_quad(quads_, f.gpu.queue, slot, quad_model(f.plane, u, v, w, h, yaw), f.view_projection, tint,
                           uv);
}

// Builds the same words as draw_timer and draw_scores do later from the same frame values, so each
// layer is updated with the text it was started with. Without a timer the result is false.
bool BattleScene::start_words(const Frame& f, const Element* timer, const Element* score) {
  const bool timer_changed =
      timer && start_word_layer(words_[0], f.input, timer_word(f.battle, *timer, f.aspect, f.now_ms).text);
  if (score)
    for (const bool right : {false, true})
      if (const stage_overlay::model::Team* team = right ? f.sides.right : f.sides.left) {
        const ScoreWord word = score_word(*team, box_of(*score), right, f.aspect);
        start_word_layer(words_[word.layer], f.input, word.text);
      }
  return timer_changed;
}

void BattleScene::draw_timer(Frame& f, const Element& timer, bool changed) {
  const TimerWord word = timer_word(f.battle, timer, f.aspect, f.now_ms);
  WordLayer& layer = words_[0];
  // A copy, so the timer's own kick does not reach the score words.
  core::features::MusicFrame input = f.input;
  if (word.final) {
    // The word reacts to the kick: one pulse a second in the last ten.
    const double seconds = word.remaining_ms / 1000;
    // The fraction of the second serves as the kick: at 9.75 s left it is 0.75, falls to 0, then
    // jumps back up as the next second begins.
    input.kick = static_cast<float>(seconds - std::floor(seconds));
  }
  // When the layer has nothing to show yet, its site stays empty and the word is left out of this
  // frame.
  if (update_word_layer(layer, f.gpu, input, f.palette, word.text, f.blocking))
    f.sites[0] = site_view_projection(f.aspect, word.box.centre_u(), word.box.centre_v(), 0);
  // Next second's word is meshed before it is needed.
  if (changed) layer.text->prepare(timer_word(f.battle, timer, f.aspect, f.now_ms + 1000).text);
}

void BattleScene::draw_scores(Frame& f, const Element& score) {
  for (const bool right : {false, true}) {
    const stage_overlay::model::Team* team = right ? f.sides.right : f.sides.left;
    if (!team) continue;
    const ScoreWord word = score_word(*team, box_of(score), right, f.aspect);
    if (update_word_layer(words_[word.layer], f.gpu, f.input, f.palette, word.text, f.blocking))
      f.sites[word.layer] = site_view_projection(f.aspect, word.box.centre_u(), word.box.centre_v(), word.yaw);
  }
}

std::expected<void, std::string> BattleScene::draw_bar(Frame& f, const Box& score) {
  const float ratio = share_ratio(f.sides);
  // The bar fills the lowest 16% of the score box, centred at 92% of its height.
  const float v = score.y + 0.92f * score.h, h = 0.16f * score.h;
  // The two widths add up to the box width. With ratio 0.75 and width 0.4 they are 0.3 and 0.1,
  // and each quad is centred on its own part.
  const float left_w = ratio * score.w, right_w = (1 - ratio) * score.w;
  if (auto put =
          put_quad(f, kLeftBarSlot, score.x + left_w / 2, v, left_w, h, 0, linear_tint(f.colours.left), kWholeTexture);
      !put)
    return put;
  return put_quad(f, kRightBarSlot, score.x + left_w + right_w / 2, v, right_w, h, 0, linear_tint(f.colours.right),
                  kWholeTexture);
}

std::expected<void, std::string> BattleScene::draw_strip(Frame& f, const Box& score) {
  auto side = [&](const stage_overlay::model::Team* team) {
    StripSide strip{side_title(team), side_avatars(team), {}};
    strip.pictures = pictures_->want_all(strip.avatars);
    return strip;
  };
  const StripSide left = side(f.sides.left), right = side(f.sides.right);
  BattleQuad& quad = quads_[kStripSlot];
  // The key is unset at first, so the first strip is built at once. Unlike cards, the strip is
  // rebuilt whatever allowance remains, but it does count against the cards that follow.
  if (std::string key = strip_key(left, right); quad.key != key) {
    const auto pixels = strip_pixels(left, right);
    auto view = card_texture(f.gpu, kStripWidth, kStripHeight, pixels);
    if (!view) return std::unexpected(view.error());
    if (auto bound = rebind_quad(f.gpu.device, programs_, quad, *view, std::move(key)); !bound) return bound;
    f.allowance.use();
  }
  // Covers 60% to 82% of the box height, between the score words above and the bar below.
  return put_quad(f, kStripSlot, score.x + score.w / 2, score.y + 0.71f * score.h, score.w, 0.22f * score.h, 0,
                  {1, 1, 1, 1}, kWholeTexture);
}

// Any side option other than "right" means left. Colours come from this element's own options, not
// from the score element.
std::expected<void, std::string> BattleScene::draw_cards(Frame& f, const Element& mvps) {
  const json::Value* side = mvps.opts.find("side");
  const bool right = side && side->if_string() && *side->if_string() == "right";
  const stage_overlay::model::Team* team = right ? f.sides.right : f.sides.left;
  if (!team) return {};
  const Rgb colour = right ? option_colour(mvps.opts, "rightColor", kRightDefault)
                           : option_colour(mvps.opts, "leftColor", kLeftDefault);
  // Cards belong to places in the ranking, not to people; a supporter who moves up is drawn again
  // in another slot.
  const std::size_t first = right ? kRightCardSlot : kLeftCardSlot;
  const std::size_t count = std::min(team->top.size(), kMostCards);
  const CardRow row = card_row(box_of(mvps), count, f.aspect);
  for (std::size_t i = 0; i < count; ++i) {
    const stage_overlay::model::Supporter& supporter = team->top[i];
    BattleQuad& quad = quads_[first + i];
    const SharedPicture picture = pictures_->want(supporter.avatar);
    // The key records whether the picture has arrived, so a card can appear without it and be
    // redrawn later. With no allowance left the old card stays up and the rebuild is tried again
    // next frame.
    if (std::string key = card_key(supporter, picture != nullptr, colour); quad.key != key && f.allowance.left()) {
      const auto pixels = card_pixels(supporter, picture, colour);
      auto view = card_texture(f.gpu, kCardWidth, kCardHeight, pixels);
      if (!view) return std::unexpected(view.error());
      if (auto bound = rebind_quad(f.gpu.device, programs_, quad, *view, std::move(key)); !bound) return bound;
      f.allowance.use();
    }
    if (!quad.key) continue;  // never had a card
    const float u = row.centre_u(i);
    if (auto put =
            put_quad(f, first + i, u, row.centre_v(), row.card_w, row.card_h, card_yaw(u), {1, 1, 1, 1}, kWholeTexture);
        !put)
      return put;
  }
  return {};
}

std::expected<void, std::string> BattleScene::draw_big_gift(Frame& f) {
  const Element* element = big_gift_element(f.battle, f.layout);
  if (!element) return {};
  // Relies on big_gift_element returning an element only when the battle has a last gift.
  const stage_overlay::model::Gift& gift = *f.battle.last_gift;
  const std::string key = battle3d::big_gift_key(gift);
  // The start time is fixed when a new gift is first seen; later frames with the same key continue
  // that burst instead of restarting it.
  if (gift_key_ != key) {
    gift_key_ = key;
    gift_start_ms_ = burst_start_ms(gift, f.now_ms, f.blocking);
  }

  const SharedPicture slot = pictures_->want(gift.icon);
  SharedPicture photo = pictures_->want(gift.avatar);
  // Without a photo of its own, the sender's picture as one of the top supporters.
  for (const auto& team : f.battle.teams)
    for (const auto& supporter : team.top)
      if (!photo && supporter.name == gift.user && !supporter.avatar.empty()) photo = pictures_->want(supporter.avatar);

  // Picture arrival is part of the key, so a sheet first made without the icon or photo is made
  // again once it is there.
  std::string sheet_key = key + (slot ? "\nicon" : "\nno icon") + (photo ? "\nphoto" : "\nno photo");
  // This must stay a reference: the rebinding below changes this key, and the later check then
  // sees a new sheet in the same frame.
  const std::optional<std::string>& shown = quads_[kFirstBurstSlot].key;
  // The second test avoids starting again a sheet that is already being made.
  if (shown != sheet_key && sheets_.pending_key() != sheet_key) {
    SheetRequest request{f.layout, *element, gift, std::nullopt, std::nullopt};
    // The request has its own copies, so clearing the elements and replacing the picture links
    // with placeholder names leaves the frame's layout and gift untouched. The pictures themselves
    // travel as images.
    request.layout.elements.clear();
    request.gift.icon = "slot";
    request.gift.avatar = photo ? "photo-slot" : "";
    if (slot) request.slot = slot->image;
    if (photo) request.photo = photo->image;
    sheets_.start(std::move(sheet_key), std::move(request), f.blocking);
  }
  if (auto sheet = sheets_.take()) {
    auto view = card_texture(f.gpu, kSheetWidth, 2 * kSheetWidth, sheet->rgba);
    if (!view) return std::unexpected(view.error());
    // All burst quads share the one sheet, and each sprite picks its part through uv. They take
    // the key stored with the sheet, so if this frame wanted a different one, the comparison above
    // notices next time.
    for (std::size_t i = kFirstBurstSlot; i < kQuadCount; ++i)
      if (auto bound = rebind_quad(f.gpu.device, programs_, quads_[i], *view, sheet->key); !bound) return bound;
  }

  if (!shown) return {};  // no sheet yet
  const BurstSquare square(f.layout.canvas);
  // The seed comes from the start time, so every frame of one burst uses the same seed and only
  // the elapsed time advances.
  const auto sprites =
      big_gift_burst(burst_seed(gift_start_ms_), static_cast<double>(f.now_ms) - gift_start_ms_, gift.diamonds);
  // Sprites beyond the last slot are dropped.
  for (std::size_t i = 0; i < sprites.size() && kFirstBurstSlot + i < kQuadCount; ++i) {
    const SpriteQuad q = sprite_quad(sprites[i], square);
    if (auto put = put_quad(f, kFirstBurstSlot + i, q.u, q.v, q.w, q.h, q.yaw, sprites[i].tint, q.uv); !put) return put;
  }
  return {};
}

// Keeps the targets while the size is unchanged. New ones are stored only after all of them and
// the group exist, so a failure leaves the previous set complete.
std::expected<void, std::string> BattleScene::make_words_targets(const gpu::Gpu& gpu, TargetSize size) {
  if (words_group_ && words_size_ == size) return {};
  auto words = words_target(gpu, "stage battle words", size);
  if (!words) return std::unexpected(words.error());
  auto depth = words_target(gpu, "stage battle depth", size);
  if (!depth) return std::unexpected(depth.error());
  auto group =
      made(gpu.device.create_bind_group(
               {kBattleLabel,
                &programs_.group_layout,
                {{0, gpu::BufferBinding{&quads_[kLeftBarSlot].uniform}}, {1, &*words}, {2, &programs_.sampler}}}),
           kBattleLabel);
  if (!group) return std::unexpected(group.error());
  words_view_ = *words;
  depth_view_ = *depth;
  words_group_ = *group;
  words_size_ = size;
  return {};
}

std::expected<void, std::string> BattleScene::encode(Frame& f, const gpu::TextureView& target) {
  gpu::CommandEncoder encoder = f.gpu.device.create_command_encoder();
  const gpu::Color clear{0, 0, 0, 0};
  // Cleared once in a pass of its own, because several word layers then draw into the same two
  // targets, each with its own view projection.
  encoder
      .begin_render_pass({"stage battle words clear",
                          {{&words_view_, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, clear},
                           {&depth_view_, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, clear}}})
      .end();
  bool any_words = false;
  for (std::size_t i = 0; i < kWordLayers; ++i) {
    if (!f.sites[i]) continue;
    words_[i].text->draw_site(f.gpu, encoder, site_frame(words_size_, f.input.time_s, *f.sites[i], f.aspect),
                              words_size_, words_view_, depth_view_);
    any_words = true;
  }

  auto pass =
      encoder.begin_render_pass({kBattleLabel, {{&target, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, clear}}});
  auto draw_quads = [&](std::size_t from, std::size_t to) {
    // Set on each call because the words draw in between switches to another pipeline.
    pass.set_pipeline(programs_.quads);
    for (std::size_t i = from; i < to; ++i) {
      if (!quads_[i].used) continue;
      pass.set_bind_group(0, quads_[i].group);
      pass.draw(6);
    }
  };
  draw_quads(0, kFirstBurstSlot);  // bars, strip, cards
  // The words share one texture, so a single three-vertex draw brings them all in.
  if (any_words) {
    pass.set_pipeline(programs_.words);
    pass.set_bind_group(0, words_group_);
    pass.draw(3);
  }
  draw_quads(kFirstBurstSlot, kQuadCount);  // the big gift over the words
  // The pass must end before the encoder can be finished.
  pass.end();

  auto commands = made(encoder.finish(), kBattleLabel);
  if (!commands) return std::unexpected(commands.error());
  if (auto submitted = made(f.gpu.queue.submit(*commands), kBattleLabel); !submitted)
    return std::unexpected(submitted.error());
  return {};
}

}  // namespace renderer::battle3d
