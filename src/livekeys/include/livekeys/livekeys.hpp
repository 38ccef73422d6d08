#pragma once
// Live keys: the back end's own trigger items (face follow and green screen
// per camera source, beat effects, stage rules, the show director's deck keys
// and the cues of linked stage show machines), published under four owners
// and kept current as the studio changes; firing one runs its live action.
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "player/setup/camera_ctl.hpp"
#include "stagerules/stagerules.hpp"
#include "triggers/records.hpp"

namespace shell {
class App;
}

namespace livekeys {

// Every list is cut to this many keys.
inline constexpr std::size_t kMaxKeys = 500;

// Whether one studio's beat effects are on; flipped by the "beat_fx" action.
// Kept with the app's state (`beat_effects_of`).
struct BeatEffects {
  std::atomic<bool> on{false};
};
std::shared_ptr<BeatEffects> beat_effects_of(shell::App& app);

// One live key: the label trimmed and cut to 16 characters (the id's first 16
// when it trims to nothing), group "live", no aliases.
triggers::Trigger key(std::string id, std::string_view label, std::string icon, triggers::LiveAction action);

// The lists as they are published.
std::vector<triggers::Trigger> switch_keys(std::span<const player::setup::DeckSource> sources);
std::vector<triggers::Trigger> rule_keys(std::span<const stagerules::Rule> rules);
std::vector<triggers::Trigger> show_keys();
// The cue keys of a catalogue event's payload; none when it is not JSON.
std::optional<std::vector<triggers::Trigger>> cue_keys(std::string_view payload_json);

// Registers the runner of live items that the trigger registry fires,
// publishes the "live" and "stagerules" lists, then keeps "live" current on
// "setup://sources" and "stagecues" on "stage-link://catalog".
void start(shell::App& app);

void publish_switches(shell::App& app);  // only the three fixed keys without a running player
void publish_rules(shell::App& app);     // nothing without the stage service
void publish_show(shell::App& app, bool on);
// Replaces the owner's list; a refusal keeps the old one and writes
// "live keys {owner}: {message}" to standard error; a change emits
// "trigger://changed". Dropped without a registry.
void publish(shell::App& app, const std::string& owner, std::vector<triggers::Trigger> items);

// Carries out a live action; whether it was done.
bool run(shell::App& app, triggers::LiveAction action);
// Whether the live key with this id (or alias) is on, for key faces.
bool key_on(shell::App& app, std::string_view id);

}  // namespace livekeys
