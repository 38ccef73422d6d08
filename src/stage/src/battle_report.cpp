/*
 * Takes a battle report through to the renderer line, the kept battle state and the show mode. The
 * overload with hooks does the work in a fixed order, and the one taking the app only supplies
 * those hooks. A report is trimmed first, then offered to the stage's hold, and only one that
 * passes is sent, kept and followed by a touch. Test reports skip the gifter list and the show
 * mode.
 */
#include "stage/battle_report.hpp"

#include <algorithm>
#include <chrono>

#include "gift_images/prefetch.hpp"
#include "json/path.hpp"
#include "stage/files.hpp"
#include "stage_overlay/big_gift.hpp"

namespace stage {
namespace {

bool too_large(const stage_battle::BattleState& battle) {
  return battle.teams.size() > stage_battle::kMaxTeams ||
         std::ranges::any_of(battle.teams, [](const stage_battle::Team& team) { return team.top.size() > stage_battle::kMaxFans; });
}

double wall_ms(base::Clock& clock) {
  const auto since = clock.wall().time_since_epoch();
  return std::max(0.0, std::chrono::duration<double, std::milli>(since).count());
}

bool classic_style(const json::Value& settings) {
  const json::Value* style = json::find(settings, {"monitor", "battleStyle"});
  const json::String* text = style ? style->if_string() : nullptr;
  return text && *text == "classic";
}

// A gift after the end of a finished battle, while no show runs.
bool late_gift(const stage_battle::BattleState& battle, bool test, bool show_running) {
  // With `ends_at_ms` 1000, a gift at 1200 is late and one at exactly 1000 is not; a gift without
  // a time never is.
  return !test && !battle.active && !show_running && battle.last_gift && battle.last_gift->at_ms &&
         *battle.last_gift->at_ms > battle.ends_at_ms;
}

}  // namespace

std::expected<bool, api::ApiError> stage_battle(Stage& stage, stage_battle::BattleState battle, bool test,
                                                const BattleHooks& hooks) {
  // Refused before anything is touched, so an oversized report leaves no trace.
  if (too_large(battle)) return std::unexpected(local(kBattleTooLarge));
  const double now = wall_ms(*hooks.clock);
  showmode::Current& show_mode = *hooks.show_mode;
  // Dropped this early, the gift neither fetches a picture nor reaches the gifter list.
  if (!test && showmode::current(show_mode) == showmode::Mode::Podcast) battle.last_gift.reset();
  if (battle.last_gift) stage.gifts().ensure(*battle.last_gift, hooks.download);
  if (!test && battle.last_gift) {
    battle.last_gift->big_from = stage_overlay::big_gift::stream_from(stage.stored_settings());
    hooks.note_gifter(*battle.last_gift);
  }
  // A report stopped here returns false, yet its gift has already been noted and its picture asked
  // for.
  if (!stage.hold_for(test, battle, now)) return false;

  // The line and the kept state part ways over a late gift: the kept battle always loses it, while
  // the line still carries it in the classic style.
  stage_battle::BattleState line = battle;
  if (late_gift(battle, test, stage.show_output().running())) {
    if (!classic_style(stage.stored_settings())) line.last_gift.reset();
    battle.last_gift.reset();
  }
  stage.send_battle_line(line);
  // Read now, because the battle is moved away on the next line.
  const bool active = battle.active;
  stage.keep_battle(std::move(battle));
  stage.touch();

  // The exchange stands before the mode check so that the flag follows real battles in every mode;
  // the hook runs only when the flag flips in Battle mode.
  if (!test && show_mode.in_battle.exchange(active) != active && showmode::current(show_mode) == showmode::Mode::Battle)
    hooks.put_on(active);
  return true;
}

std::expected<bool, api::ApiError> stage_battle(shell::App& app, Stage& stage, stage_battle::BattleState battle, bool test) {
  const BattleHooks hooks{
      .download =
          [&app, &stage](std::uint64_t id, std::optional<std::string> url) {
            gift_images::spawn(app, stage.gifts(), id, std::move(url), [&stage] { stage.touch(); });
          },
      .note_gifter = [&stage](const stage_battle::Gift& gift) { stage.gifters()->note(gift); },
      .show_mode = showmode::current_of(app),
      .put_on = [&app](bool in_battle) { showmode::put_on(app, in_battle ? showmode::Kind::Battle : showmode::Kind::Show); },
  };
  return stage_battle(stage, std::move(battle), test, hooks);
}

}  // namespace stage
