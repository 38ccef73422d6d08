// The MVP card: a team's hosts under a "TOP 3" header and its three best
// supporters with their places, faces and points.
#include <algorithm>
#include <cmath>

#include "kind_painters.hpp"
#include "stage_overlay/caption.hpp"
#include "stage_overlay/elements/gift_strip.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/elements/pieces.hpp"
#include "stage_overlay/elements/score.hpp"
#include "stage_overlay/options.hpp"

namespace stage_overlay::elements {
namespace {

// draw_mvps also divides the card by a literal 3 and writes "TOP 3", so this number cannot change
// alone.
constexpr std::size_t kRows = 3;

// A missing side, or any value but exactly "right", counts as left.
bool right_side(const model::Element& element) { return options::text(element.opts, "side") == "right"; }

// Names are joined only when at least two hosts can be shown. Otherwise the team's own name or
// handle stands in, or an empty string if neither can be shown.
std::string hosts_line(const model::Element& element, const model::Team& team) {
  const std::vector<std::string> names = host_names(element, team);
  if (names.size() >= 2) return model::join_names(names);
  return shown(element, team.name, team.handle).value_or("");
}

}  // namespace

// Takes the first team on the chosen side. The pointer leads into battle.teams, so it must not be
// kept past a change to that vector.
const model::Team* mvp_team(const model::Element& element, const model::BattleState& battle) {
  if (!battle.active) return nullptr;
  const model::Side side = right_side(element) ? model::Side::Right : model::Side::Left;
  const auto it = std::ranges::find(battle.teams, side, &model::Team::side);
  return it == battle.teams.end() ? nullptr : &*it;
}

// Keeps the order of team.top. A supporter that cannot be shown takes up no row, so if the second
// of four is skipped, the third is drawn in place 2. The pointers lead into team.top.
std::vector<const model::Supporter*> mvp_rows(const model::Element& element, const model::Team& team) {
  std::vector<const model::Supporter*> rows;
  for (const model::Supporter& s : team.top) {
    if (rows.size() == kRows) break;
    if (shown(element, s.name, s.handle)) rows.push_back(&s);
  }
  return rows;
}

std::vector<std::string> host_names(const model::Element& element, const model::Team& team) {
  std::vector<std::string> names;
  for (const model::Host& host : team.hosts)
    if (auto name = shown(element, host.name, host.handle)) names.push_back(std::move(*name));
  return names;
}

void draw_mvps(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  const model::Team* team = inputs.battle ? mvp_team(element, *inputs.battle) : nullptr;
  if (!team) return;
  draw::Surface& s = ctx.target;
  const themes::Theme& theme = ctx.theme;
  const auto [x, y, w, h] = box;
  const TeamColors colors = team_colors(element);
  const themes::Rgb colour = right_side(element) ? colors.right : colors.left;

  const float r = 0.09f * std::min(w, h), hh = 0.2f * h;
  s.shadow(x, y, w, h, r, std::clamp(0.07f * h, 4.0f, 18.0f));
  s.halo(colour, x, y, w, h, r);
  // The side colour fills the whole card, and the body then covers everything under the header
  // except a rim of 2 units at the sides and bottom. Swapping the two would hide the body.
  if (!theme.bare) s.paint(s.shape(x, y, w, h, r), s.side_fill(colour, y, y + 1.6f * hh));
  s.paint(s.shape(x + 2, y + hh, w - 4, h - hh - 2, 0.8f * r), s.body(y + hh, y + h, 0.96f));
  s.frost(x, y, w, h, r);
  s.edge(x, y, w, h, r, theme.edge_alpha);

  const float half_unit = 0.5f * ctx.scale;
  // Rounds the padding to whole half units, with one as the least. At scale 1 a card 410 high
  // gives 18.45, which is 36.9 halves, so 37 halves or 18.5.
  const float pad = std::max(1.0f, std::round(0.045f * h / half_unit)) * half_unit;
  const float inset = shape_inset(s, w, h, r);
  const float left = x + inset + 1.6f * pad, right = x + w - inset - 1.6f * pad;

  const themes::Rgb title_colour = theme.bare ? colour : kWhite;
  const draw::Face& numbers = number_face(theme);
  const draw::Type title{numbers, caption::laddered(0.74f * hh), 0.85f, title_colour};
  // The title goes first because its drawn width decides how much room the hosts line has before
  // it is clipped.
  const float title_w = s.text(title, "TOP 3", draw::Align::Right, right, y + hh / 2);
  const draw::Type hosts{display_face(element), caption::laddered(0.62f * hh), 1, title_colour};
  s.text(hosts, hosts.clip(hosts_line(element, *team), right - left - title_w - 1.6f * pad), draw::Align::Left, left,
         y + hh / 2);

  // p is the height of a row, while rh, which sizes its contents, is also limited by the width. A
  // card 300 by 400 with a pad of 18 has p near 94.7 but rh 45, so tall narrow cards do not get
  // oversized text.
  const float p = (h - hh - 2 * pad) / 3, rh = std::min(p, 0.15f * w);
  const std::vector<const model::Supporter*> rows = mvp_rows(element, *team);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const model::Supporter& fan = *rows[k];
    const float cy = y + hh + pad + (static_cast<float>(k) + 0.5f) * p;
    if (k == 0)
      s.paint(draw::rrect(left - pad, cy - 0.46f * p, right - left + 2 * pad, 0.92f * p, 0.3f * p),
              draw::Solid{draw::Color::of(theme.ink, 20)});
    const themes::Rgb place_colour = k == 0 ? theme.accent : themes::toward(colour, theme.ink, 0.45);
    s.text({numbers, caption::laddered(0.74f * rh), 1, place_colour}, std::to_string(k + 1), draw::Align::Center,
           left + 0.25f * rh, cy);

    // With those numbers the radius starts at 16.65, and picScale can raise it to about 43.5,
    // which is 0.46 of the row.
    const float ar = std::min(0.37f * rh * option_scale(element, "picScale"),
                              std::max(std::min(0.46f * p, 0.2f * w), 0.37f * rh));
    // Adding the radius keeps the left edge of the face fixed, so a larger face grows to the right
    // and pushes the name along.
    const float ax = left + 0.5f * rh + pad + ar;
    avatar(s, inputs, fan.avatar, {ax, cy, ar}, colour);

    const float least = caption::laddered(0.66f * rh);
    draw::Type points{numbers, caption::laddered(std::min(least * option_scale(element, "pointsScale"), std::max(p, least))),
                      1, theme.ink, true};
    const std::string worth = format_score(fan.score);
    const float half = 0.5f * (right - left), wide = points.width(worth);
    // Points wider than half the row shrink in proportion, but not below least: size 40 at width
    // 200 with 150 allowed becomes 30.
    if (wide > half) points.size = std::max(points.size * half / wide, least);
    const float points_w = s.text(points, worth, draw::Align::Right, right, cy);

    const float base = element.size > 0 ? element.size : 0.46f * rh;
    const draw::Type name{display_face(element), scaled_size(base, element, "textScale", p), 1, text_color(element)};
    const float nx = ax + ar + 1.4f * pad;
    // The dereference relies on mvp_rows having kept only supporters for whom shown returns a
    // value with this same element.
    s.text(name, name.clip(*shown(element, fan.name, fan.handle), right - points_w - 1.5f * pad - nx),
           draw::Align::Left, nx, cy);
  }
}

}  // namespace stage_overlay::elements
