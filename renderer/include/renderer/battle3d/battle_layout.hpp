#pragma once
// What the battle scene shows where, worked out from the battle state and the
// overlay layout before anything is drawn: the two sides and their colours,
// the timer word, the score words and the share bar.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/text.hpp"
#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/validate.hpp"

namespace renderer::battle3d {

using stage_overlay::validate::Rgb;
using Palette = std::array<std::string, 4>;

inline constexpr Rgb kLeftDefault{255, 45, 111};
inline constexpr Rgb kRightDefault{47, 123, 255};
inline constexpr std::size_t kWhiteIndex = 2;
inline constexpr std::size_t kWarningIndex = 3;

// A box of the layout, in fractions of the canvas, y downwards.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  float centre_u() const { return x + w / 2; }
  float centre_v() const { return y + h / 2; }
  friend bool operator==(const Box&, const Box&) = default;
};
Box box_of(const stage_overlay::model::Element& element);

// The first visible element of `kind` in layout order.
const stage_overlay::model::Element* first_visible(const stage_overlay::model::OverlayLayout& layout,
                                                   stage_overlay::model::Kind::Id kind);

// The left side is the first team on the left, else the first team; the
// right side the first team on the right, else the second.
struct Sides {
  const stage_overlay::model::Team* left = nullptr;
  const stage_overlay::model::Team* right = nullptr;
};
Sides sides_of(const stage_overlay::model::BattleState& battle);

// The "#rrggbb" string at `key` of `opts` (either case), else `fallback`.
Rgb option_colour(const stage_overlay::model::Map& opts, std::string_view key, Rgb fallback);
struct SideColours {
  Rgb left = kLeftDefault;
  Rgb right = kRightDefault;
};
SideColours side_colours(const stage_overlay::model::Element* score);

// Left colour, right colour, white, warning red, as "#rrggbb".
Palette palette_of(const SideColours& colours);

// A lit word that holds for good, coloured by palette entry `colour`.
core::text::Text word_text(std::string text, std::size_t colour, float size, float kick);

// The word's width share: fits `box` for `characters` characters at the
// frame's aspect, kept within 0.05..1.
float word_size(float box_w, float box_h, std::size_t characters, float aspect);

struct TimerWord {
  core::text::Text text;
  Box box;
  bool final = false;  // the last ten seconds: red, larger, pulsing
  double remaining_ms = 0;
};
TimerWord timer_word(const stage_overlay::model::BattleState& battle, const stage_overlay::model::Element& timer,
                     float aspect, std::uint64_t now_ms);

struct ScoreWord {
  core::text::Text text;
  Box box;
  float yaw = 0;
  std::size_t layer = 1;
};
// The score word of one side (`right` false: left), for the score element's box.
ScoreWord score_word(const stage_overlay::model::Team& team, const Box& score, bool right, float aspect);

// The left side's share of the bar: 0.5 without points, else 0.03..0.97.
float share_ratio(const Sides& sides);

// A colour in linear light with alpha 1.
std::array<float, 4> linear_tint(Rgb colour);

}  // namespace renderer::battle3d
