// The stage rules at work on a stage document: the gates, the cue sink, the
// actions with the effect line, and the three page commands. The studio
// around them is a fake that records every call.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "json/json.hpp"
#include "json/path.hpp"
#include "stage/files.hpp"
#include "stage/rules.hpp"
#include "stage_fixture.hpp"
#include "test_support/held_clock.hpp"

namespace stage {
namespace {

namespace ev = stagerules::event;

// The wall time the fake links start at.
std::shared_ptr<test_support::HeldClock> held_at_1000_s() {
  // Both times start at fixed values and move only when a test advances the clock, so cooldowns
  // and waits do not depend on how fast the test runs.
  return std::make_shared<test_support::HeldClock>(test_support::HeldClock::Sleeps::wait_for_test,
                                                   test_support::HeldClock::Instant{},
                                                   std::chrono::system_clock::time_point{std::chrono::seconds(1000)});
}

// Stands in for the studio. The flags and optionals set by a test decide the answers, and the
// calls that act are written to one list, so their order can be compared as text.
class FakeLinks final : public RuleLinks {
 public:
  // The base is initialised before the members, so it takes its copy of held before the pointer is
  // moved into clock. Both then share one clock, and advancing it moves the rules' time.
  explicit FakeLinks(std::shared_ptr<test_support::HeldClock> held = held_at_1000_s())
      : RuleLinks(held), clock(std::move(held)) {}

  std::shared_ptr<test_support::HeldClock> clock;
  bool in_podcast = false;
  bool alerts = true;
  bool has_player = true;
  std::optional<api::ApiError> switch_fails;
  std::optional<std::uint64_t> effect;  // of every power
  std::optional<std::string> power_fails;
  int alerts_asked = 0;
  std::vector<std::string> calls;
  std::vector<Task> waiting;  // the tasks of `after`, in order

  bool podcast() const override { return in_podcast; }
  bool alerts_on() override {
    // Counted apart from calls, so that asking for the switch does not show up in the expected
    // lines.
    ++alerts_asked;
    return alerts;
  }
  void feed_scene(const stagerules::Event& event, const std::filesystem::path& folder) override {
    // Only the last part of the folder is recorded, because the test directory's path differs from
    // run to run.
    calls.push_back(fmt::format("feed {} {}", json::to_text(stagerules::event_json(event)), folder.filename().string()));
  }
  std::optional<std::expected<void, api::ApiError>> switch_live(const std::string& source,
                                                                player::transition::Kind kind,
                                                                std::uint32_t ms) override {
    // Three outcomes are told apart: no value when there is no player, which leaves no line, an
    // error when switch_fails is set, and success otherwise.
    if (!has_player) return std::nullopt;
    // Recorded before the failure is answered, so a failing switch still leaves its line. The kind
    // is written as its number, and "fade" appears as 1.
    calls.push_back(fmt::format("switch {} {} {}", source, static_cast<int>(kind), ms));
    if (switch_fails) return std::unexpected(*switch_fails);
    return std::expected<void, api::ApiError>{};
  }
  std::optional<std::uint64_t> effect_ms(const std::string&) override { return effect; }
  std::optional<std::string> fire_power(const std::string& power) override {
    // Recorded whether or not the power fails; an empty answer means success.
    calls.push_back("power " + power);
    return power_fails;
  }
  void after(std::uint64_t delay_ms, Task task) override {
    calls.push_back(fmt::format("after {}", delay_ms));
    // The task is kept and not run, so a test chooses when it runs and which links it gets.
    waiting.push_back(std::move(task));
  }
  void log(std::string_view line) override { calls.push_back("log " + std::string(line)); }

  // Hands over the lines and leaves the list empty, so the next check sees only later calls.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

// Keeps signals and cues in one list, so their order relative to each other can be checked.
class RecordingSink final : public stagerules::CueSink {
 public:
  void cue(const stagerules::CueRequest& request) override { heard.push_back("cue " + json::write(request)); }
  void signal(const stagerules::Event& event) override {
    heard.push_back("signal " + json::to_text(stagerules::event_json(event)));
  }
  std::vector<std::string> heard;
};

class RulesTest : public StageTest {
 protected:
  // Live and the fixture share the sink, so whatever the rules send there can be read through
  // heard().
  void SetUp() override { live.set_sink(sink); }

  // Takes the rules as the text of a JSON value and puts it under "stageRules"; going through
  // change() means it is stored as written, without the checks of store_rules.
  void store(const std::string& rules) {
    ASSERT_TRUE(stage->change(parse(R"({"stageRules":)" + rules + "}"))) << rules;
  }
  // Gives the fired rule as JSON text, or "null" when no rule fired.
  std::string run(stagerules::Event event) {
    const auto fired = run_stage_event(links, *stage, live, std::move(event));
    return fired ? json::write(*fired) : "null";
  }
  std::vector<std::string> heard() { return std::exchange(sink->heard, {}); }

  std::shared_ptr<Stage> stage = open();
  stagerules::Live live;
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  FakeLinks links;
};

using Lines = std::vector<std::string>;

TEST_F(RulesTest, AFiringSignalsCuesAndActsInOrder) {
  // The rule names no cooldownMs, so the default cooldown applies and holds back the second
  // follow, as the clock has not moved.
  store(R"([{"id":"r1","when":{"kind":"follow"},"stage":{"cue":"c1","at":"bar"},"power":{"id":"p1"},)"
        R"("scene":{"id":"cam2","transition":"fade","ms":800}}])");
  EXPECT_EQ(run(ev::Follow{}), R"({"rule":"r1","cue":{"id":"c1","quantize":"bar","hold_ms":null,"src":"follow"},)"
                               R"("power":"p1","scene":{"id":"cam2","transition":"fade","ms":800}})");
  // The signal comes before the cue. "at" turns into "quantize", and the missing "holdMs" is
  // written as a null hold_ms.
  EXPECT_EQ(heard(), (Lines{R"(signal {"kind":"follow"})",
                            R"(cue {"id":"c1","quantize":"bar","hold_ms":null,"src":"follow"})"}));
  // The scene switch goes ahead of the power, and the scene's id gets the prefix "scene:".
  EXPECT_EQ(links.take(), (Lines{"switch scene:cam2 1 800", "power p1"}));
  // Cooling down: signalled, nothing else.
  EXPECT_EQ(run(ev::Follow{}), "null");
  EXPECT_EQ(heard(), (Lines{R"(signal {"kind":"follow"})"}));
  EXPECT_EQ(links.take(), Lines{});
}

TEST_F(RulesTest, TheGates) {
  // With a cooldown of 0 on both rules, only the gates can keep an event from firing.
  store(R"([{"id":"g","when":{"kind":"gift"},"power":{"id":"p"},"cooldownMs":0},)"
        R"({"id":"f","when":{"kind":"follow"},"power":{"id":"p"},"cooldownMs":0}])");
  // In a podcast nothing gets through, not even the signal to the sink.
  links.in_podcast = true;
  EXPECT_EQ(run(ev::Follow{}), "null");
  EXPECT_EQ(run(ev::Gift{.gift = 5}), "null");
  EXPECT_EQ(heard(), Lines{});
  EXPECT_EQ(links.take(), Lines{});
  EXPECT_EQ(links.alerts_asked, 0);  // not even the switches are looked at

  links.in_podcast = false;
  // With alerts off a gift is dropped whole, signal included, while a follow still fires.
  links.alerts = false;
  EXPECT_EQ(run(ev::Gift{.gift = 5}), "null");
  EXPECT_EQ(heard(), Lines{});
  EXPECT_EQ(links.take(), Lines{});
  EXPECT_EQ(run(ev::Follow{}), R"({"rule":"f","cue":null,"power":"p","scene":null})");
  EXPECT_EQ(links.take(), Lines{"power p"});
  EXPECT_EQ(links.alerts_asked, 1);  // only a gift asks for the alerts switch
  links.alerts = true;
  EXPECT_EQ(run(ev::Gift{.gift = 5}), R"({"rule":"g","cue":null,"power":"p","scene":null})");
}

TEST_F(RulesTest, LongTextsAreSignalledAndMatchedCut) {
  const std::string word = "stop here";
  store(R"([{"id":"w","when":{"kind":"chat_word","word":"stop here"},"power":{"id":"p"}},)"
        R"({"id":"s","when":{"kind":"stage","id":")" + std::string(64, 'k') + R"("},"power":{"id":"p"}}])");
  // "stop here" stands at characters 299 to 307: after the cut only "st" is left of it.
  const std::string chat = std::string(298, 'x') + " " + word + std::string(192, 'y');
  // The text is cut to 300 characters. 298 letters and a space leave room for one more, so too
  // little of the word remains for a match.
  EXPECT_EQ(run(ev::Chat{chat}), "null");
  EXPECT_EQ(heard(), Lines{R"(signal {"kind":"chat","text":")" + chat.substr(0, 300) + R"("})"});
  // Here 290 letters, a space and the 9 characters of the word make exactly 300, so the whole word
  // survives the cut and matches.
  EXPECT_EQ(run(ev::Chat{std::string(290, 'x') + " " + word + " " + std::string(200, 'y')}),
            R"({"rule":"w","cue":null,"power":"p","scene":null})");
  heard();
  // The 70 letters are cut to 64 before matching, which makes them equal to the rule's id.
  EXPECT_EQ(run(ev::Stage{std::string(70, 'k')}), R"({"rule":"s","cue":null,"power":"p","scene":null})");
  EXPECT_EQ(heard(), Lines{R"(signal {"kind":"stage","id":")" + std::string(64, 'k') + R"("})"});
}

TEST_F(RulesTest, AnEmptyListStillSignals) {
  store("[]");
  EXPECT_EQ(run(ev::Like{.count = 2}), "null");
  EXPECT_EQ(heard(), Lines{R"(signal {"kind":"like","count":2})"});
}

TEST_F(RulesTest, GiftPowersWaitTheirTurnOnTheEffectLine) {
  store(R"([{"id":"g","when":{"kind":"gift"},"power":{"id":"horn"},"cooldownMs":0},)"
        R"({"id":"f","when":{"kind":"follow"},"power":{"id":"horn"},"cooldownMs":0}])");
  links.effect = 4000;
  // The eight gifts come at the same instant. The eighth still reports its power as fired,
  // although the line below shows it was dropped.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(run(ev::Gift{.gift = 1}), R"({"rule":"g","cue":null,"power":"horn","scene":null})");
  // The first power waits 2500 ms and each later one another 4000 ms, the effect's length: 2500,
  // 6500, up to 2500 + 6 * 4000 = 26500. The eighth would come at 30500 and finds the line full.
  EXPECT_EQ(links.take(), (Lines{"after 2500", "after 6500", "after 10500", "after 14500", "after 18500", "after 22500",
                                 "after 26500", "log stage rule effect dropped: line full"}));
  // A follow's power fires at once while the line is busy.
  links.clock->advance(std::chrono::seconds(1));
  run(ev::Follow{});
  EXPECT_EQ(links.take(), Lines{"power horn"});
  // A waiting power fires when its time comes, through the links of that
  // time, and a failure is logged then.
  FakeLinks then;
  // A second set of links shows that the task uses the one it is given when it runs; the links it
  // was queued through record nothing.
  then.power_fails = "not_ready";
  links.waiting.front()(then);
  EXPECT_EQ(then.take(), (Lines{"power horn", "log stage rule power failed: not_ready"}));
  EXPECT_EQ(links.take(), Lines{});
}

TEST_F(RulesTest, ShortAndUnknownEffects) {
  store(R"([{"id":"g","when":{"kind":"gift"},"power":{"id":"horn"},"cooldownMs":0}])");
  links.effect = 300;
  run(ev::Gift{});
  run(ev::Gift{});
  EXPECT_EQ(links.take(), (Lines{"after 2500", "after 3500"}));  // 300 ms holds the line for 1000
  // An effect of unknown length does not join the line. It fires at once, although two powers are
  // still waiting.
  links.effect.reset();
  run(ev::Gift{});
  EXPECT_EQ(links.take(), Lines{"power horn"});
}

TEST_F(RulesTest, SceneSwitches) {
  store(R"([{"id":"r","when":{"kind":"follow"},"power":{"id":"p"},"stage":{"cue":"c"},)"
        R"("scene":{"id":"cam2","transition":"fade","ms":800},"cooldownMs":0}])");
  links.has_player = false;
  run(ev::Follow{});
  EXPECT_EQ(links.take(), Lines{"power p"});  // no player: no switch, no line
  links.has_player = true;
  // A switch that fails is logged and does not stop the rule: the power still fires after it.
  links.switch_fails = api::ApiError::local("no_source", "That source is gone.");
  run(ev::Follow{});
  const Lines lines = links.take();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "switch scene:cam2 1 800");
  EXPECT_EQ(lines[1], "log stage rule scene failed: " + links.switch_fails->debug_text());
  EXPECT_EQ(lines[2], "power p");
  // A power that the switch holds back answers success: nothing is logged,
  // and the scene and the cue still go.
  links.switch_fails.reset();
  // Clears what the two earlier runs sent, so the two entries counted below are the one signal and
  // the one cue of the next run.
  heard();
  run(ev::Follow{});
  EXPECT_EQ(links.take(), (Lines{"switch scene:cam2 1 800", "power p"}));
  EXPECT_EQ(heard().size(), 2u);
}

TEST_F(RulesTest, FireRuleNow) {
  // The rule is switched off and no follow takes place, yet firing it by its id works. No signal
  // is sent, and the cue names "deck" as its source.
  store(R"([{"id":"off","on":false,"when":{"kind":"follow"},"stage":{"cue":"c","at":"now","holdMs":50},"power":{"id":"p"}}])");
  EXPECT_TRUE(fire_rule_now(links, *stage, live, "off"));
  EXPECT_EQ(heard(), Lines{R"(cue {"id":"c","quantize":"now","hold_ms":50,"src":"deck"})"});
  EXPECT_EQ(links.take(), Lines{"power p"});
  EXPECT_TRUE(fire_rule_now(links, *stage, live, "off"));  // cooling down all the same
  // An unknown id answers false and does nothing, so the single power below belongs to the second
  // firing of "off".
  EXPECT_FALSE(fire_rule_now(links, *stage, live, "other"));
  EXPECT_EQ(links.take(), Lines{"power p"});
}

TEST_F(RulesTest, StageEventFeedsTheScenesFirst) {
  store(R"([{"id":"f","when":{"kind":"follow"},"power":{"id":"p"},"cooldownMs":0}])");
  // The last argument decides whether the rules run. With false the event reaches the scenes only:
  // no signal, no power and no result.
  EXPECT_EQ(stage_event(links, *stage, live, ev::Follow{}, false), std::nullopt);
  EXPECT_EQ(links.take(), Lines{R"(feed {"kind":"follow"} gifts)"});
  EXPECT_EQ(heard(), Lines{});
  EXPECT_TRUE(stage_event(links, *stage, live, ev::Follow{}, true));
  EXPECT_EQ(links.take(), (Lines{R"(feed {"kind":"follow"} gifts)", "power p"}));
  // The scenes see the text as it came, the rules the cut one.
  stage_event(links, *stage, live, ev::Chat{std::string(301, 'a')}, true);
  EXPECT_EQ(links.take(), Lines{R"(feed {"kind":"chat","text":")" + std::string(301, 'a') + R"("} gifts)"});
}

// A list of `count` follow rules r0, r1, … with one of them changed by `odd`.
std::vector<stagerules::Rule> follow_rules(int count, const std::function<void(stagerules::Rule&)>& odd = {}) {
  std::vector<stagerules::Rule> rules;
  for (int i = 0; i < count; ++i)
    rules.push_back({.id = fmt::format("r{}", i), .when = stagerules::when::Follow{}, .power = stagerules::PowerAction{"p"}});
  // Only the last rule is changed, so a refusal shows that the good rules before it were not
  // stored either.
  if (odd) odd(rules.back());
  return rules;
}

TEST_F(RulesTest, StoringRulesIsAllOrNothing) {
  store(R"([{"id":"kept","when":{"kind":"hands"},"power":{"id":"p"}}])");
  // Raised beforehand, so that the checks further down can show that a successful store lowers the
  // hands again.
  stagerules::set_hands(*stage->hands(), true);
  const std::string before = json::to_text(stage_rules_get(*stage));

  // Expects the one fixed error and compares the stored list with the text taken before, so a
  // partial write would be noticed.
  const auto refused = [&](const std::vector<stagerules::Rule>& rules, std::string_view what) {
    const auto stored = store_rules(*stage, rules);
    ASSERT_FALSE(stored) << what;
    EXPECT_EQ(stored.error().to_json(), local(kRulesNotSaved).to_json()) << what;
    EXPECT_EQ(json::to_text(stage_rules_get(*stage)), before) << what;
  };
  // One more than the 64 rules that are accepted below.
  refused(follow_rules(65), "65 usable rules");
  refused(follow_rules(3, [](stagerules::Rule& r) { r.power.reset(); }), "a rule without an action");
  refused(follow_rules(3, [](stagerules::Rule& r) { r.when = stagerules::when::ChatWord{std::string(41, 'a')}; }),
          "a chat word of 41 letters");

  // 64 rules are stored as given and read back normalised.
  auto rules = follow_rules(64, [](stagerules::Rule& r) { r.when = stagerules::when::ChatWord{" GG "}; });
  ASSERT_TRUE(store_rules(*stage, rules));
  // Held in a variable because list points into it; a temporary would be gone before the list is
  // read.
  const json::Value settings = stage->stored_settings();
  const json::Array* list = json::find(settings, {"stageRules"})->if_array();
  ASSERT_TRUE(list && list->size() == 64);
  EXPECT_EQ(json::to_text(list->back()), json::write(follow_rules(64, [](stagerules::Rule& r) {
                                           r.when = stagerules::when::ChatWord{" GG "};
                                         }).back()));
  // The stored text keeps " GG " as given. Reading the rules back trims it and puts it in lower
  // case, hence "gg".
  rules.back().when = stagerules::when::ChatWord{"gg"};
  EXPECT_EQ(json::to_text(stage_rules_get(*stage)), json::to_text(stagerules::rules_value(rules)));
  EXPECT_FALSE(stagerules::hands(*stage->hands()));

  // An empty list is stored as one.
  stagerules::set_hands(*stage->hands(), true);
  // Storing no rules writes "[]" under the key instead of removing it, and lowers the hands just
  // as a full list does.
  ASSERT_TRUE(store_rules(*stage, {}));
  EXPECT_EQ(json::to_text(*json::find(stage->stored_settings(), {"stageRules"})), "[]");
  EXPECT_FALSE(stagerules::hands(*stage->hands()));
}

TEST_F(RulesTest, StoredListsThatAreNotListsGiveNoRules) {
  // change() accepts an object where a list belongs. Reading it gives no rules, even though the
  // object itself has the form of a usable rule.
  ASSERT_TRUE(stage->change(parse(R"({"stageRules":{"id":"r","when":{"kind":"follow"},"power":{"id":"p"}}})")));
  EXPECT_TRUE(stage->stage_rules().empty());
  EXPECT_EQ(json::to_text(stage_rules_get(*stage)), "[]");
}

}  // namespace
}  // namespace stage
