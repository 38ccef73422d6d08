#pragma once
// The show link follows the account: it runs while the user is signed in and
// is stopped otherwise. Start and stop may block (the mDNS daemon, the
// keychain): `follow` runs on the blocking pool, never on the main thread or
// the asynchronous pool.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "stagelink/service.hpp"
#include "stagerules/stagerules.hpp"

namespace shell {
class App;
}

namespace stagelink {

// Where the event sink hands the link's news on.
struct Routes {
  // A cue's acknowledgement for the show output's bookkeeping; called with
  // none of the link's locks held.
  std::function<void(std::uint64_t seq, bool ok)> on_ack = [](std::uint64_t, bool) {};
  // A key the Stage fired, for the stage rules.
  std::function<void(std::string key)> stage_key = [](std::string) {};
  // A section, track change or bar, for the stage rules.
  std::function<void(stagerules::Event event)> rule_event = [](stagerules::Event) {};
  // Everything else, for every window of the front end.
  std::function<void(std::string_view event, const json::Value& payload)> front_end =
      [](std::string_view, const json::Value&) {};
};

// The event sink: "stage-link://ack" to `on_ack` (when it carries a seq and
// ok) and then the front end; "stage-link://fire" to `stage_key`;
// "stage-link://rule" read as a rule event to `rule_event` (dropped when it
// does not read); any other event to the front end.
Emit event_sink(Routes routes);

// Keeps the studio's routes, with the app's state, for the links `follow`
// starts; set once at start-up.
void connect(shell::App& app, Routes routes);

// Runs the app's link (`service_of`) while `signed_in`, stops it otherwise.
// Blocks: only on the blocking pool.
void follow(shell::App& app, bool signed_in);
// Hands `follow` to the blocking pool and returns at once. When several wait,
// the state given last is the one that holds.
void follow_later(shell::App& app, bool signed_in);

}  // namespace stagelink
