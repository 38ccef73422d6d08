// The stage's battle: the newest accepted one, the hold a live battle puts on
// test battles, and the battle line.
#include "json/path.hpp"
#include "stage/stage.hpp"
#include "stage_output/lines.hpp"

namespace stage {

json::Value Stage::stored_settings() const {
  std::lock_guard lock(cache_mutex_);
  return cache_.settings;
}

// Returns a copy, so a caller can go on reading it while another report replaces the stored
// battle.
std::optional<stage_battle::BattleState> Stage::battle() const {
  std::lock_guard lock(battle_mutex_);
  return battle_;
}

void Stage::keep_battle(stage_battle::BattleState battle) {
  std::lock_guard lock(battle_mutex_);
  battle_ = std::move(battle);
}

// A test battle only asks whether the hold has run out and never moves it. A live report always
// passes and sets it: an active battle ending at now + 120,000 with a 60,000 hold blocks test
// battles until now + 120,000, one ending at now + 10,000 until now + 60,000. An inactive live
// report clears it.
bool Stage::hold_for(bool test, const stage_battle::BattleState& battle, double now_ms) {
  std::lock_guard lock(hold_mutex_);
  if (test) return now_ms >= battle_hold_until_;
  battle_hold_until_ = battle.active ? std::max(battle.ends_at_ms, now_ms + kHoldMs) : 0;
  return true;
}

void Stage::send_battle_line(const stage_battle::BattleState& battle) {
  stage_battle::BattleState line = battle;
  // Works on the copy, so the stored battle keeps the gift as it was reported.
  if (line.last_gift) line.last_gift = gifts_.for_stage(*line.last_gift);
  output_.battle(stage_output::battle_line(line));
}

OverlayInput Stage::overlay_input() const {
  OverlayInput input;
  const json::Value document = shown();
  if (const json::Value* camera = json::find(document, {"camera"})) input.camera = *camera;
  input.battle = battle();
  if (input.battle && input.battle->last_gift) {
    stage_battle::Gift& gift = *input.battle->last_gift;
    gift = gifts_.for_stage(gift);
    const ShowOutputView show = show_output();
    // Overwrites whatever clip flag the report carried. has_clip is asked only while the show
    // runs, and on a copied view, so no lock is held during these calls.
    gift.clip = show.running() && show.has_clip(gift.gift_name);
  }
  input.now_playing = now_playing();
  return input;
}

void Stage::keep_show_output(ShowOutputView view) {
  std::lock_guard lock(show_output_mutex_);
  show_output_ = std::move(view);
}

ShowOutputView Stage::show_output() const {
  std::lock_guard lock(show_output_mutex_);
  return show_output_;
}

}  // namespace stage
