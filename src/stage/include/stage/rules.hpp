#pragma once
// The stage rules at work: an event passes the show-mode and alerts gates,
// reaches the cue sink, and fires at most one stored rule, whose Stage cue
// goes to the sink, scene to the player and power to the power board (a
// gift's power in its turn on the effect line). The three page commands and
// the show link's and hands' events come through here.
//
// Thread: any. The rules engine takes only the locks of `stagerules::Live`
// and the stage document's own, one at a time, and calls the sink and the
// studio outside them; a delayed power waits on a timer, never on the caller.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "api/api_error.hpp"
#include "base/clock.hpp"
#include "json/value.hpp"
#include "player/transition/kind.hpp"
#include "stagerules/stagerules.hpp"

namespace shell {
class App;
}

namespace stage {

class Stage;

// What the rules reach around them. The studio connects its own
// (`studio_rule_links`); tests connect fakes. The base answers as a studio
// with nothing around: solo mode, alerts on, no player, no powers.
class RuleLinks {
 public:
  // Events are dated by `clock`'s wall time.
  explicit RuleLinks(std::shared_ptr<base::Clock> clock = base::system_clock()) : clock_(std::move(clock)) {}
  virtual ~RuleLinks() = default;

  // Wall-clock milliseconds since 1970, 0 before.
  std::uint64_t now_ms() const;
  virtual bool podcast() const { return false; }
  // The "alerts" show switch, loaded from its file on first use.
  virtual bool alerts_on() { return true; }
  // The scene widgets' tally.
  virtual void feed_scene(const stagerules::Event&, const std::filesystem::path& /*gift_folder*/) {}

  // Queues the transition for the next switch to `source`, then makes it the
  // live source; none when no player runs.
  virtual std::optional<std::expected<void, api::ApiError>> switch_live(const std::string& /*source*/,
                                                                        player::transition::Kind, std::uint32_t /*ms*/) {
    return std::nullopt;
  }
  // The length of the power's effect, when known.
  virtual std::optional<std::uint64_t> effect_ms(const std::string&) { return std::nullopt; }
  // Fires the power as a stage rule; the error text. Nothing while the
  // "powers" show switch is off.
  virtual std::optional<std::string> fire_power(const std::string&) { return "unknown_power"; }
  // Runs `task` on the main thread once `delay_ms` have passed, with the
  // links of that moment; the caller does not wait. Dropped when the studio
  // ends first.
  using Task = std::function<void(RuleLinks&)>;
  virtual void after(std::uint64_t /*delay_ms*/, Task /*task*/) {}
  // One diagnostic line (standard error).
  virtual void log(std::string_view line);

 private:
  std::shared_ptr<base::Clock> clock_;
};

// The studio's links, over its managed states.
std::shared_ptr<RuleLinks> studio_rule_links(shell::App& app);

// One event through the gates and the engine; the firing, if a rule fired.
std::optional<stagerules::Fired> run_stage_event(RuleLinks& links, const Stage& stage, stagerules::Live& live,
                                                 stagerules::Event event);
// Fires the stored rule with this id at once (the live keys' rule action);
// false when there is none or eight fired in the last second.
bool fire_rule_now(RuleLinks& links, const Stage& stage, stagerules::Live& live, std::string_view id);
bool fire_rule_now(shell::App& app, std::string_view id);
// What a firing does besides its cue: the scene switch, then the power.
void apply_fired(RuleLinks& links, stagerules::Live& live, const stagerules::Fired& fired, bool from_gift,
                 std::uint64_t now);

// "stage_event": the scene widgets see the event as it came; with `rules`
// (absent: true) the rules run on it too.
std::optional<stagerules::Fired> stage_event(RuleLinks& links, Stage& stage, stagerules::Live& live,
                                             stagerules::Event event, bool rules);
// "stage_rules_get": the stored rules, normalised.
json::Value stage_rules_get(const Stage& stage);
// "stage_rules_set": stores the whole list or nothing ("Those rules could not
// be saved." for more than 64 rules or any unusable one), then announces the
// stage. The caller publishes the rules' live keys after a success.
std::expected<void, api::ApiError> stage_rules_set(shell::App& app, Stage& stage,
                                                   std::span<const stagerules::Rule> rules);
// The same without the announcement.
std::expected<void, api::ApiError> store_rules(Stage& stage, std::span<const stagerules::Rule> rules);

inline constexpr std::string_view kRulesNotSaved = "Those rules could not be saved.";

}  // namespace stage
