/*
 * Builds supporters, teams and a complete battle from a few arguments, leaving every other field
 * at its default.
 */
#pragma once
// Small battle records for the classic screen's tests.
#include <string>
#include <vector>

#include "stage_overlay/battle.hpp"

namespace stage_overlay::classic::testing {

inline model::Supporter fan(std::string name, double score, std::string avatar = "") {
  model::Supporter s;
  s.name = std::move(name);
  s.score = score;
  s.avatar = std::move(avatar);
  return s;
}

inline model::Team team(model::Side side, std::string name, double score, std::vector<model::Supporter> top = {},
                        std::string avatar = "") {
  model::Team t;
  t.side = side;
  t.name = std::move(name);
  t.score = score;
  t.top = std::move(top);
  t.avatar = std::move(avatar);
  return t;
}

// An active battle of two teams, each with supporters.
inline model::BattleState full_battle() {
  model::BattleState b;
  b.active = true;
  b.battle_id = "battle-1";
  // As milliseconds since 1970 this lies tens of thousands of years ahead, so the battle does not
  // run out during a test.
  b.ends_at_ms = 1e15;
  // Ann, Bo and Cy are not in score order (300, 500, 100), so code that ranks supporters gives a
  // different order from code that keeps the list's.
  b.teams = {team(model::Side::Left, "Ours", 1200, {fan("Ann", 300), fan("Bo", 500), fan("Cy", 100)}),
             team(model::Side::Right, "Theirs", 900, {fan("Dee", 400)})};
  return b;
}

}  // namespace stage_overlay::classic::testing
