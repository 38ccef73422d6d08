// The score bar's faces and numbers, placed by the face slots of each side.
#include <algorithm>

#include "stage_overlay/elements/names.hpp"
#include "stage_overlay/elements/pieces.hpp"
#include "stage_overlay/elements/score.hpp"

namespace stage_overlay::elements {
namespace {

constexpr std::size_t kMostFaces = 4;
// Indexed by the number of faces less one, so it needs an entry for each count up to kMostFaces.
constexpr float kFaceShare[] = {1.0f, 0.8f, 0.7f, 0.62f};

// Slots run from the innermost to the one at the end of the track. Two faces with slot 80, end 40
// and inward 1 get radius 32, spacing 40, centres at 80 and 40, and extent 72. A count of zero is
// treated as one.
SideSlots side_slots(std::size_t count, float slot, float end, float inward) {
  const std::size_t n = std::clamp<std::size_t>(count, 1, kMostFaces);
  SideSlots s;
  s.radius = kFaceShare[n - 1] * slot / 2;
  const float spacing = 1.25f * s.radius;
  for (std::size_t i = 0; i < n; ++i) s.x.push_back(end + inward * static_cast<float>(n - 1 - i) * spacing);
  s.extent = static_cast<float>(n - 1) * spacing + s.radius;
  return s;
}

void side_faces(draw::Surface& surface, const FrameInputs& inputs, const std::vector<HostFace>& people,
                const SideSlots& slots, float mid, themes::Rgb colour) {
  // The people are taken in reverse, so the first host lands at the end of the track and is drawn
  // last, on top of the neighbour it overlaps.
  const std::size_t drawn = std::min(people.size(), slots.x.size());
  for (std::size_t i = 0; i < drawn; ++i)
    avatar(surface, inputs, people[people.size() - 1 - i].avatar, {slots.x[i], mid, slots.radius}, colour);
}

}  // namespace

std::vector<HostFace> faces(const model::Element& element, const model::Team& team) {
  std::vector<HostFace> kept;
  std::vector<const model::Host*> hosts = team.team_hosts();
  // The cut to four comes before the check for showable names, so a fifth host does not replace a
  // hidden one.
  if (hosts.size() > kMostFaces) hosts.resize(kMostFaces);
  for (const model::Host* host : hosts)
    if (shown(element, host->name, host->handle)) kept.push_back({host->avatar, host->name, host->handle});
  // With fewer than two hosts left the team's own picture is used, so the list is never empty.
  if (kept.size() >= 2) return kept;
  return {{team.avatar, team.name, team.handle}};
}

std::optional<ScoreSlots> score_slots(const model::Element& element, const model::BattleState& battle,
                                      const Bar& bar) {
  const auto teams = score_teams(battle);
  if (!teams) return std::nullopt;
  // The right side counts inward with -1, which mirrors the left.
  return ScoreSlots{side_slots(faces(element, teams->left).size(), bar.slot, bar.x, 1),
                    side_slots(faces(element, teams->right).size(), bar.slot, bar.x + bar.w, -1)};
}

void score_faces(draw::Surface& surface, const model::Element& element, const FrameInputs& inputs, const Bar& bar) {
  if (!inputs.battle) return;
  const auto teams = score_teams(*inputs.battle);
  const auto slots = score_slots(element, *inputs.battle, bar);
  if (!teams || !slots) return;
  const TeamColors colors = team_colors(element);
  // faces is called with the same element and team as in score_slots, which keeps the people and
  // the slots equal in number.
  side_faces(surface, inputs, faces(element, teams->left), slots->left, bar.mid, colors.left);
  side_faces(surface, inputs, faces(element, teams->right), slots->right, bar.mid, colors.right);
}

void score_numbers(draw::Surface& surface, const model::Element& element, const FrameInputs& inputs, const Bar& bar) {
  if (!inputs.battle) return;
  const auto slots = score_slots(element, *inputs.battle, bar);
  if (!slots) return;
  const float size = scaled_size(element.size > 0 ? element.size : 0.95f * bar.h, element, "pointsScale", bar.slot);
  const draw::Type type{display_face(element), size, 1, text_color(element), true};
  const auto put = [&](double score, float extent, draw::Align align, float at) {
    const std::string text = format_score(score);
    // A side may be as narrow as a fifth of the track, so the number is fitted to that, less the
    // faces and a gap, but is allowed at least the bar's height. With a track 1000 long, extent 40
    // and height 51.2 the room is 200 - 55.36, about 144.6.
    const float room = std::max(0.2f * bar.w - (extent + 0.3f * bar.h), bar.h);
    draw::Type fitted = type;
    fitted.size = fitted_size(type, text, room);
    surface.text(fitted, text, align, at, bar.mid);
  };
  // Both numbers start 0.3 of the bar height past the innermost face and grow towards the middle.
  put(bar.left, slots->left.extent, draw::Align::Left, bar.x + slots->left.extent + 0.3f * bar.h);
  put(bar.right, slots->right.extent, draw::Align::Right, bar.x + bar.w - (slots->right.extent + 0.3f * bar.h));
}

}  // namespace stage_overlay::elements
