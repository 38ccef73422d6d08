/*
 * Works out what the battle shows and where, from the overlay layout and the battle state, without
 * touching the GPU. Boxes are in fractions of the canvas, and colours travel either as RGB for
 * tints or as indices into a four-entry palette for words. The timer and score words are computed
 * from their arguments alone, so asking twice within a frame gives the same answer.
 */
#include "renderer/battle3d/battle_layout.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "renderer/battle3d/battle_labels.hpp"
#include "stage_overlay/elements/names.hpp"
#include "stage_overlay/render.hpp"

namespace renderer::battle3d {

using stage_overlay::model::Element;
using stage_overlay::model::Team;

Box box_of(const Element& element) { return {element.x, element.y, element.w, element.h}; }

const Element* first_visible(const stage_overlay::model::OverlayLayout& layout, stage_overlay::model::Kind::Id kind) {
  for (const Element& element : layout.elements)
    if (element.visible && element.kind.id() == kind) return &element;
  return nullptr;
}

// A team that names its side takes it; otherwise the list position decides, first left and second
// right. A side stays null when neither applies, as on the right when there is a single team
// marked left. The pointers refer into battle.teams.
Sides sides_of(const stage_overlay::model::BattleState& battle) {
  using stage_overlay::model::Side;
  auto on = [&](Side side, std::size_t fallback) -> const Team* {
    for (const Team& team : battle.teams)
      if (team.side == side) return &team;
    return fallback < battle.teams.size() ? &battle.teams[fallback] : nullptr;
  };
  return {on(Side::Left, 0), on(Side::Right, 1)};
}

// A missing key, a value that is not a string and a colour that does not parse all give the
// fallback.
Rgb option_colour(const stage_overlay::model::Map& opts, std::string_view key, Rgb fallback) {
  const json::Value* value = opts.find(key);
  const json::String* text = value ? value->if_string() : nullptr;
  if (!text) return fallback;
  return stage_overlay::validate::parse_color(*text).value_or(fallback);
}

SideColours side_colours(const Element* score) {
  if (!score) return {};
  return {option_colour(score->opts, "leftColor", kLeftDefault),
          option_colour(score->opts, "rightColor", kRightDefault)};
}

// The order matters: words store an index into this list, and score words use 0 for left and 1 for
// right.
Palette palette_of(const SideColours& colours) {
  auto hex = [](Rgb c) { return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b); };
  return {hex(colours.left), hex(colours.right), "#ffffff", "#ff3344"};
}

core::text::Text word_text(std::string text, std::size_t colour, float size, float kick) {
  auto word = core::text::Text::from_word(text);
  word.material = core::text::TextMaterial::Neon;
  word.color = colour;
  word.color2 = colour;
  word.size = size;
  word.height = 0;
  word.particles = 0;
  // A ticking timer changes every second, too often to assemble: the word
  // shows at once and never leaves.
  word.anim.enter_bars = 0;
  word.anim.hold_bars = 1e9f;
  word.kick = kick;
  return word;
}

// Takes the smaller of the box width and the width the text would have at the box height. For a
// box 0.2 by 0.1 at aspect 16:9, four characters give 0.1 * 4 * 0.62 / 1.78, about 0.14, while
// eight would give 0.28 and are held to 0.2. Empty text counts as one character.
float word_size(float box_w, float box_h, std::size_t count, float aspect) {
  float size = std::min(box_w, box_h * static_cast<float>(std::max<std::size_t>(count, 1)) * 0.62f / aspect);
  if (std::isnan(size)) size = box_w;
  return std::clamp(size, 0.05f, 1.0f);
}

TimerWord timer_word(const stage_overlay::model::BattleState& battle, const Element& timer, float aspect,
                     std::uint64_t now_ms) {
  TimerWord word;
  word.remaining_ms = battle.ends_at_ms - static_cast<double>(now_ms);
  // At exactly zero and after the end the word returns to its normal size and colour.
  word.final = word.remaining_ms > 0 && word.remaining_ms <= stage_overlay::kTimerWarningMs;
  const float s = word.final ? 1.35f : 1.0f;
  const Box box = box_of(timer);
  // Grows the box about its centre: x 0.4 and width 0.2 become x 0.365 and width 0.27, still
  // centred on 0.5.
  word.box = {box.x + box.w / 2 - s * box.w / 2, box.y + box.h / 2 - s * box.h / 2, s * box.w, s * box.h};
  std::string text = stage_overlay::timer_text(now_ms, battle.ends_at_ms);
  const float size = word_size(word.box.w, word.box.h, character_count(text), aspect);
  word.text = word_text(std::move(text), word.final ? kWarningIndex : kWhiteIndex, size, 1);
  return word;
}

// The two scores take 42% of the width at either end, leaving 16% free between them, and the top
// 60% of the height. Opposite yaws turn both towards the middle. Layer 0 belongs to the timer.
ScoreWord score_word(const Team& team, const Box& score, bool right, float aspect) {
  ScoreWord word;
  word.box = {right ? score.x + 0.58f * score.w : score.x, score.y, 0.42f * score.w, 0.6f * score.h};
  word.yaw = right ? -0.3f : 0.3f;
  word.layer = right ? 2 : 1;
  std::string text = stage_overlay::format_score(team.score);
  const float size = word_size(word.box.w, word.box.h, character_count(text), aspect);
  word.text = word_text(std::move(text), right ? 1 : 0, size, 0);
  return word;
}

// Left share of the bar: 300 against 100 gives 0.75. Missing teams and scores that are not
// positive count as zero, no usable total gives an even split, and the clamp keeps a sliver of the
// losing side visible, so 1000 against 0 gives 0.97.
float share_ratio(const Sides& sides) {
  auto points = [](const Team* team) { return team && team->score > 0 ? team->score : 0.0; };
  const double left = points(sides.left);
  const double total = left + points(sides.right);
  if (!(total > 0) || !std::isfinite(total)) return 0.5f;
  return static_cast<float>(std::clamp(left / total, 0.03, 0.97));
}

// The 2.2 power approximates sRGB decoding; a channel of 128 becomes about 0.22.
std::array<float, 4> linear_tint(Rgb colour) {
  auto linear = [](std::uint8_t c) { return std::pow(static_cast<float>(c) / 255.0f, 2.2f); };
  return {linear(colour.r), linear(colour.g), linear(colour.b), 1};
}

}  // namespace renderer::battle3d
