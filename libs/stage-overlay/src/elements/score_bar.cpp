// The score bar's track: its geometry, body and divider.
#include <algorithm>
#include <array>
#include <cmath>

#include "stage_overlay/elements/score.hpp"
#include "stage_overlay/frame.hpp"
#include "stage_overlay/motion.hpp"
#include "stage_overlay/options.hpp"
#include "stage_overlay/validate.hpp"

namespace stage_overlay::elements {
namespace {

// If several teams share a side, the first in the list stands for it.
const model::Team* first_on(const model::BattleState& battle, model::Side side) {
  const auto it = std::ranges::find(battle.teams, side, &model::Team::side);
  return it == battle.teams.end() ? nullptr : &*it;
}

// A missing, empty or unreadable colour gives the fallback.
themes::Rgb option_color(const model::Element& element, std::string_view key, themes::Rgb fallback) {
  const auto text = options::text(element.opts, key);
  if (!text || text->empty()) return fallback;
  return validate::parse_color(*text).value_or(fallback);
}

// The opacity must already lie between 0 and 1, which both callers ensure with std::min. A larger
// one would wrap: 1.2 is 306, which becomes 50 in a byte.
std::uint8_t unclamped_byte_of(float opacity) { return static_cast<std::uint8_t>(std::lround(opacity * 255)); }

}  // namespace

// A score needs both sides, so one missing team gives nothing, just as an inactive battle does.
std::optional<ScoreTeams> score_teams(const model::BattleState& battle) {
  if (!battle.active) return std::nullopt;
  const model::Team* left = first_on(battle, model::Side::Left);
  const model::Team* right = first_on(battle, model::Side::Right);
  if (!left || !right) return std::nullopt;
  return ScoreTeams{*left, *right};
}

TeamColors team_colors(const model::Element& element) {
  return {option_color(element, "leftColor", kLeftTeamColor), option_color(element, "rightColor", kRightTeamColor)};
}

themes::Rgb team_color(const model::Element& element, model::Side side) {
  const TeamColors colors = team_colors(element);
  return side == model::Side::Right ? colors.right : colors.left;
}

std::optional<Bar> bar(const themes::Theme& theme, draw::Rect box, const FrameInputs& inputs) {
  const auto teams = inputs.battle ? score_teams(*inputs.battle) : std::nullopt;
  if (!teams) return std::nullopt;
  Bar b;
  const double now = static_cast<double>(inputs.now_ms);
  b.left = std::max(motion::shown_score(teams->left, now), 0.0);
  b.right = std::max(motion::shown_score(teams->right, now), 0.0);
  const float product = 0.2f * box.w;
  // std::min would hand back a NaN product here because it is the first argument, so that case is
  // caught and uses the box height.
  b.slot = std::isnan(product) ? box.h : std::min(product, box.h);
  // The track is inset by half a slot at both ends, leaving room for faces centred on its ends. A
  // box 500 by 80 has a slot of 80 and a track 420 long and 51.2 high.
  b.x = box.x + b.slot / 2;
  b.w = box.w - b.slot;
  b.h = 0.64f * b.slot;
  b.mid = box.y + box.h / 2;
  b.y = b.mid - b.h / 2;
  const double total = b.left + b.right;
  // A total of zero, or one that is not finite, splits the bar evenly.
  const double share = total > 0 && std::isfinite(total) ? b.left / total : 0.5;
  // Keeps at least a fifth of the track for the losing side, the width score_numbers plans with. A
  // score of 9000 to 1000 is a share of 0.9 but is drawn at 0.8.
  b.split = std::clamp(static_cast<float>(share), 0.2f, 0.8f);
  // Frosted themes get an upright divider; the others lean by 0.22 of the bar height.
  b.slant = theme.frost > 0 ? 0 : 0.22f * b.h;
  return b;
}

// The split is passed apart from b.split so that score_rolling can ask for a track all in one
// colour, with 0 for the right and 2 for the left.
void score_body(draw::Surface& surface, const model::Element& element, const Bar& b, float split) {
  const themes::Theme& theme = surface.theme();
  const TeamColors colors = team_colors(element);
  const float r = 0.5f * b.h;
  surface.shadow(b.x, b.y, b.w, b.h, r, 0.3f * b.h);
  surface.halo(theme.edge, b.x, b.y, b.w, b.h, r);
  // The right colour covers the whole track and the left one is laid over it, so no gap can open
  // at the seam.
  surface.paint(surface.shape(b.x, b.y, b.w, b.h, r), surface.side_fill(colors.right, b.y, b.y + b.h));
  if (split > 0) {
    // The left colour begins 0.3 of a slot in from the end; a single face, with a radius of half a
    // slot, reaches past that point.
    const float sx = b.x + split * b.w, start = b.x + 0.3f * b.slot;
    const std::array<draw::Point, 4> left{
        {{start, b.y}, {sx + b.slant, b.y}, {sx - b.slant, b.y + b.h}, {start, b.y + b.h}}};
    surface.paint(draw::polygon(left), surface.side_fill(colors.left, b.y, b.y + b.h));
  }
  if (theme.gloss)
    surface.paint(draw::rrect(b.x, b.y + 0.07f * b.h, b.w, 0.42f * b.h, 0.21f * b.h),
                  draw::vgrad(white(87), white(8), b.y, b.y + b.h / 2));
  if (!theme.bare) {
    const float a = std::min(theme.edge_alpha * 1.6f, 1.0f);
    if (a > 0 && theme.edge_w > 0) {
      const float t = std::max(theme.edge_w * b.h, 1.0f);
      // The outline is inset by half its width so that its outer edge meets the edge of the track.
      surface.stroke(surface.shape(b.x + t / 2, b.y + t / 2, b.w - t, b.h - t, r),
                     draw::Solid{draw::Color::of(theme.edge, unclamped_byte_of(a))}, t);
    }
  }
  surface.frost(b.x, b.y, b.w, b.h, r);
}

void score_split(draw::Surface& surface, const Bar& b) {
  const float sx = b.x + b.split * b.w;
  const float lw = std::max(0.045f * b.h, 1.0f);
  const float frost = surface.theme().frost;
  if (frost > 0) {
    const std::uint8_t sheen = unclamped_byte_of(std::min(0.3f * frost, 1.0f));
    // On frosted themes both halves brighten towards the divider and fade to nothing at the ends
    // of the track.
    surface.paint(draw::half_capsule(true, b.x, sx, b.y, b.h),
                  draw::LinearGradient{{b.x, 0}, {sx, 0}, {{0, white(0)}, {1, white(sheen)}}});
    surface.paint(draw::half_capsule(false, b.x + b.w, sx, b.y, b.h),
                  draw::LinearGradient{{sx, 0}, {b.x + b.w, 0}, {{0, white(sheen)}, {1, white(0)}}});
    surface.glow({255, 255, 255}, sx, b.mid, 1.4f * b.h, 0.75f);
    surface.paint(draw::rrect(sx - 1.5f * lw, b.y - 0.14f * b.h, 3 * lw, 1.28f * b.h, 1.5f * lw),
                  draw::Solid{white(250)});
    return;
  }
  surface.glow({255, 255, 255}, sx, b.mid, 0.95f * b.h, 0.6f);
  // Follows the slanted edge from score_body, lw to either side. With a bar 50 high, lw is 2.25
  // and the slant 11, so the line is 4.5 wide and runs from sx + 11 at the top to sx - 11 at the
  // bottom.
  const std::array<draw::Point, 4> divider{{{sx + b.slant - lw, b.y},
                                            {sx + b.slant + lw, b.y},
                                            {sx - b.slant + lw, b.y + b.h},
                                            {sx - b.slant - lw, b.y + b.h}}};
  surface.paint(draw::polygon(divider), draw::Solid{white(242)});
}

}  // namespace stage_overlay::elements
