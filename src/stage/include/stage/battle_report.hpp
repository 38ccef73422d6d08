#pragma once
// A battle report from the front end (or a test battle of the set-up test):
// checked, its gift picture resolved, kept as the stage's battle and sent to
// the renderer, with a live battle protected from test battles.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/api_error.hpp"
#include "base/clock.hpp"
#include "gift_images/store.hpp"
#include "showmode/showmode.hpp"
#include "stage/stage.hpp"
#include "stage_battle/battle.hpp"

namespace shell {
class App;
}

namespace stage {

inline constexpr std::string_view kBattleTooLarge = "Battle state is too large.";

// What a battle report reaches beyond the stage.
struct BattleHooks {
  gift_images::Spawn download;                // a missing gift picture
  std::function<void(const stage_battle::Gift&)> note_gifter;  // the recent gifters
  std::shared_ptr<showmode::Current> show_mode;  // its mode, and whether a battle runs
  std::function<void(bool in_battle)> put_on;  // the battle mode's scene
  std::shared_ptr<base::Clock> clock = base::system_clock();  // its wall time
};

// True when the battle was taken; false for a test battle refused while a
// live battle holds the stage. Too many teams or fans: "Battle state is too
// large." and nothing changes.
std::expected<bool, api::ApiError> stage_battle(Stage& stage, stage_battle::BattleState battle, bool test,
                                                const BattleHooks& hooks);

// The same for the running studio.
std::expected<bool, api::ApiError> stage_battle(shell::App& app, Stage& stage, stage_battle::BattleState battle, bool test);

}  // namespace stage
