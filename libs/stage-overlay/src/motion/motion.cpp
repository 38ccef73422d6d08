/*
 * Keeps entrances and score rolls running while one battle state replaces another, by storing
 * their start times in the states' extra maps. carry_motion() must run on each new state before it
 * replaces the old one, since it reads the old times and scores. The other functions then work out
 * the current picture from those values and the time, so all calls need the same millisecond
 * clock.
 */
#include "stage_overlay/motion.hpp"

#include <cmath>

#include "stage_overlay/options.hpp"

namespace stage_overlay::motion {
namespace {

constexpr std::string_view kSince = "sinceMs";
constexpr std::string_view kScoreFrom = "scoreFrom";
constexpr std::string_view kScoreAt = "scoreAtMs";

const model::Team* same_side(const model::BattleState& battle, model::Side side) {
  for (const model::Team& team : battle.teams)
    if (team.side == side) return &team;
  return nullptr;
}

void copy_key(const model::Map& from, model::Map& to, std::string_view key) {
  if (const json::Value* value = from.find(key)) to.set(std::string(key), *value);
}

}  // namespace

float entrance(double t) {
  if (t <= 0) return 0;
  // An eased curve without overshoot: about 0.88 at half of kSettleMs. At the end it would reach
  // only 0.995, so the next line finishes it at 1.
  const double x = 7.4 * t / kSettleMs;
  if (x >= 7.4) return 1;
  return static_cast<float>(1.0 - std::exp(-x) * (1.0 + x));
}

void carry_motion(const model::BattleState* previous, model::BattleState& next, double now_ms) {
  if (!next.active) return;
  const bool continues = previous && previous->active && previous->battle_id == next.battle_id;
  // A new battle starts its entrance now, as does a continuing one without a stored time.
  const double since = continues ? options::number(previous->extra, kSince).value_or(now_ms) : now_ms;
  next.extra.set(std::string(kSince), json::Value(since));
  if (!continues) return;
  for (model::Team& team : next.teams) {
    const model::Team* before = same_side(*previous, team.side);
    if (!before) continue;
    if (before->score != team.score) {
      // Starts from the score on screen, not the old target, so a change in mid-roll does not
      // jump: halfway from 100 to 200 the new roll begins near 188.
      team.extra.set(std::string(kScoreFrom), json::Value(shown_score(*before, now_ms)));
      team.extra.set(std::string(kScoreAt), json::Value(now_ms));
    } else {
      // An unchanged score keeps its running roll; without these keys it would snap to the final
      // value.
      copy_key(before->extra, team.extra, kScoreFrom);
      copy_key(before->extra, team.extra, kScoreAt);
    }
  }
}

double shown_score(const model::Team& team, double now_ms) {
  const auto from = options::number(team.extra, kScoreFrom);
  const auto at = options::number(team.extra, kScoreAt);
  if (!from || !at) return team.score;
  return *from + (team.score - *from) * static_cast<double>(entrance(now_ms - *at));
}

bool rolling(const model::Team& team, double now_ms) {
  const auto at = options::number(team.extra, kScoreAt);
  if (!at) return false;
  const double age = now_ms - *at;
  // A start time in the future does not count as rolling.
  return age >= 0 && age < kSettleMs;
}

bool entering(const model::BattleState* battle, const model::Kind& kind, double now_ms) {
  if (!battle || !battle->active) return false;
  // The delays stagger the elements: with a start at 1000, the timer counts as entering until 1060
  // plus kSettleMs.
  double delay = 0;
  switch (kind.id()) {
    case model::Kind::Score: delay = 0; break;
    case model::Kind::Timer: delay = 60; break;
    case model::Kind::Mvps: delay = 120; break;
    default: return false;
  }
  const auto since = options::number(battle->extra, kSince);
  return since && *since + delay + kSettleMs > now_ms;
}

}  // namespace stage_overlay::motion
