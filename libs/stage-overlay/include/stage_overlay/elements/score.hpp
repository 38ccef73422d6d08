#pragma once
// The score bar: one track split between the two teams of a running battle
// by the ratio of their shown scores, a bright divider at the split, each
// team's points at its end and its hosts' faces over the two ends. While a
// score rolls, the bar is put together every frame from three cached layers
// (the track all in one colour, all in the other, and the faces) with only
// the divider and the numbers drawn live.
#include <optional>
#include <string_view>
#include <vector>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay::elements {

struct Bar {
  double left = 0;   // shown scores, at least 0
  double right = 0;
  float x = 0;       // the track
  float y = 0;
  float w = 0;
  float h = 0;
  float mid = 0;     // its vertical centre
  float slot = 0;    // the size of a face slot
  float split = 0.5f;  // the left team's share, 0.2..0.8
  float slant = 0;   // the divider's lean
};

// One person shown over the track.
struct HostFace {
  std::string_view avatar;
  std::string_view name;
  std::string_view handle;
};

struct SideSlots {
  std::vector<float> x;  // centres, innermost first
  float radius = 0;
  float extent = 0;  // from the track's end to the innermost face's inner edge
};
struct ScoreSlots {
  SideSlots left;
  SideSlots right;
};

// The first left and the first right team of an active battle.
struct ScoreTeams {
  const model::Team& left;
  const model::Team& right;
};
std::optional<ScoreTeams> score_teams(const model::BattleState& battle);

struct TeamColors {
  themes::Rgb left = kLeftTeamColor;
  themes::Rgb right = kRightTeamColor;
};
// "leftColor" and "rightColor" when they are "#rrggbb", else the defaults.
TeamColors team_colors(const model::Element& element);
// Of those, the colour of `side`.
themes::Rgb team_color(const model::Element& element, model::Side side);

// The track for the element's box; nothing without an active battle with a
// left and a right team (the first of each side in list order).
std::optional<Bar> bar(const themes::Theme& theme, draw::Rect box, const FrameInputs& inputs);
// The track, the left colour filling it up to `split` of its length.
void score_body(draw::Surface& surface, const model::Element& element, const Bar& bar, float split);
// The divider at the bar's split.
void score_split(draw::Surface& surface, const Bar& bar);
// Both teams' points at their ends of the track.
void score_numbers(draw::Surface& surface, const model::Element& element, const FrameInputs& inputs, const Bar& bar);
// The hosts' faces over the two ends.
void score_faces(draw::Surface& surface, const model::Element& element, const FrameInputs& inputs, const Bar& bar);

// Where the faces of each side go.
std::optional<ScoreSlots> score_slots(const model::Element& element, const model::BattleState& battle,
                                      const Bar& bar);
// A team's co-hosts that can be shown (two to four), else the team itself.
std::vector<HostFace> faces(const model::Element& element, const model::Team& team);

// The bar mid-roll. With `stamp` it is put together from the three cached
// layers and stamped; without, the layers are only prepared ahead.
void score_rolling(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs,
                   const std::optional<StampSettings>& stamp);
// The names of the three rolling layers.
inline constexpr std::string_view kRollingLayers[] = {"left", "right", "faces"};
// The cache key of one rolling layer: everything it depends on, the scores not included.
std::uint64_t rolling_key(const FrameCtx& ctx, const model::Element& element, draw::Rect box,
                          const FrameInputs& inputs, std::string_view layer);

}  // namespace stage_overlay::elements
