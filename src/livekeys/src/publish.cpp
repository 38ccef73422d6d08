// Publishing the live-key lists and keeping them current.
#include <fmt/format.h>

#include <cstdio>

#include "base/log.hpp"
#include "livekeys/livekeys.hpp"
#include "player_engine/player.hpp"
#include "shell/app.hpp"
#include "stage/stage.hpp"
#include "triggers/live_actions.hpp"
#include "triggers/triggers.hpp"

namespace livekeys {
namespace {

// The camera sources offered on keys; none without a running player.
std::vector<player::setup::DeckSource> deck_sources(shell::App& app) {
  const auto player = app.try_state<player_engine::Player>();
  // A player can be registered without a camera control, so both are checked; the empty list then
  // leaves just the three fixed switch keys.
  if (!player || !player->shared().ctl) return {};
  return player->shared().ctl->deck_sources();
}

// Runs the live items that the trigger registry fires.
struct LiveRunner final : triggers::LiveActions {
  bool run(shell::App& app, const triggers::LiveAction& action) override { return livekeys::run(app, action); }
};

}  // namespace

// Replaces the whole list held under `owner`, so the separate owner names keep switches, rules,
// show keys and cues from overwriting each other. A refused list is logged and the owner's earlier
// one stays. Pages hear of it only when the registry reports a real change.
void publish(shell::App& app, const std::string& owner, std::vector<triggers::Trigger> items) {
  const auto registry = app.try_state<triggers::Triggers>();
  if (!registry) return;
  auto changed = registry->publish(owner, std::move(items));
  if (!changed) {
    base::log_error(fmt::format("live keys {}: {}", owner, changed.error()));
    return;
  }
  if (*changed) app.emit("trigger://changed", "null");
}

void publish_switches(shell::App& app) { publish(app, "live", switch_keys(deck_sources(app))); }

void publish_rules(shell::App& app) {
  const auto stage = app.try_state<stage::Stage>();
  // Without a stage nothing is published, so an existing rule list is left alone rather than
  // emptied.
  if (!stage) return;
  publish(app, "stagerules", rule_keys(stage->stage_rules()));
}

// Switching off publishes an empty list, which is what removes the show keys.
void publish_show(shell::App& app, bool on) { publish(app, "show", on ? show_keys() : std::vector<triggers::Trigger>{}); }

void start(shell::App& app) {
  // Managed under the interface type, so that the registry can fire live items without knowing
  // this module.
  app.manage(std::shared_ptr<triggers::LiveActions>(std::make_shared<LiveRunner>()));
  publish_switches(app);
  publish_rules(app);
  app.listen("setup://sources", [&app](std::string_view) { publish_switches(app); });
  app.listen("stage-link://catalog", [&app](std::string_view payload) {
    // A payload that does not parse is dropped and the last good cue list stays in place.
    if (auto cues = cue_keys(payload)) publish(app, "stagecues", std::move(*cues));
  });
}

}  // namespace livekeys
