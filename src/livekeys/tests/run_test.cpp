// Live keys on a headless studio: publishing at start and on the studio's
// events, running live actions and lighting key faces.
#include <gtest/gtest.h>

#include <memory>

#include "json/parse.hpp"
#include "livekeys/livekeys.hpp"
#include "livekeys/neighbours.hpp"
#include "player_engine/player.hpp"
#include "stage/stage.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"
#include "triggers/commands.hpp"
#include "triggers/testing/event_app.hpp"
#include "triggers/triggers.hpp"

namespace livekeys {
namespace {

using triggers::testing::EventApp;
using triggers::testing::Heard;

// Knows the single rule "rain", so one fake serves both the fired and the refused case.
struct FakeRules : RuleFiring {
  bool fire_rule_now(shell::App&, const std::string& id) override { return id == "rain"; }
};

// Always succeeds and keeps the last call's arguments, flattened into plain values so that a
// single tuple comparison checks them together.
struct FakeLink : CueLink {
  std::expected<std::uint64_t, std::string> send_cue_seq(std::string id, std::optional<std::uint32_t> hold,
                                                         std::optional<show_link::msg::At> at,
                                                         std::optional<std::string> source) override {
    sent = {id, hold.has_value(), at == show_link::msg::At::Now, source.value_or("")};
    return 1;
  }
  std::tuple<std::string, bool, bool, std::string> sent;
};

std::vector<std::string> ids(const triggers::Triggers& registry) {
  std::vector<std::string> out;
  for (const auto& t : registry.list()) out.push_back(t.id);
  return out;
}

// Holds the registry and the camera control outside the studio, so a test can change the set-up
// through `ctl` while the app runs and read the registry after it has ended.
class LiveKeys : public ::testing::Test {
 protected:
  // Two sources with "cam" live, so an action without a source lands on "cam" and "side" shows
  // whether a named one goes elsewhere.
  void SetUp() override {
    ctl->update([](player::setup::CameraSetup& setup) {
      setup.settings.sources = {{.id = "cam", .name = "Desk"}, {.id = "side", .name = "Side"}};
      setup.settings.live = "cam";
    });
  }

  // A studio with the registry, a player over `ctl` and whatever `more` registers.
  EventApp studio(const std::function<void(shell::Builder&)>& more = {}) {
    return EventApp({"trigger://changed", "live://beat_fx", "setup://sources", "trigger://fired"},
                    [&](shell::Builder& b) {
                      b.manage(registry);
                      player_engine::PlayerShared shared;
                      // The player gets the fixture's own control, so updates made through `ctl`
                      // reach the code under test.
                      shared.ctl = ctl;
                      b.manage(std::make_shared<player_engine::Player>(player_engine::Hooks{}, shared, player_engine::Player::Launcher{}));
                      if (more) more(b);
                    });
  }

  std::size_t count(const EventApp& app, std::string_view event) const {
    std::size_t n = 0;
    // Adds the comparison as 0 or 1.
    for (const Heard& h : app.heard()) n += h.event == event;
    return n;
  }

  // Shared by each studio a test builds, so keys published in one are still there in the next.
  std::shared_ptr<triggers::Triggers> registry = std::make_shared<triggers::Triggers>();
  std::shared_ptr<player::setup::CameraCtl> ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  test_support::TempDir dir;
};

TEST_F(LiveKeys, StartPublishesSwitchesAndRulesAndFollowsTheSources) {
  const auto stage = stage::Stage::open(dir.path());
  // The second rule has no "on" field and yet gets a key below: rule_keys does not filter on
  // whether a rule is switched on.
  ASSERT_TRUE(stage->change(*json::parse(
      R"({"stageRules":[{"id":"big_gift-rain","on":true,"when":{"kind":"hands"},"stage":{"cue":"rain"}},)"
      R"({"id":"calm","when":{"kind":"hands"},"power":{"id":"p"}}]})")));
  EventApp app = studio([&](shell::Builder& b) { b.manage(stage); });
  app.run([&](shell::App& a) {
    start(a);
    // Three fixed keys, two for each of the two sources, then the two rules in stage order.
    EXPECT_EQ(ids(*registry), (std::vector<std::string>{"live:follow", "live:green", "live:beat", "live:follow:cam",
                                                        "live:green:cam", "live:follow:side", "live:green:side",
                                                        "live:rule:big_gift-rain", "live:rule:calm"}));
    // Start makes two changes, one for the switches and one for the rules; waiting for both keeps
    // them from being mixed up with the events that follow.
    ASSERT_TRUE(app.wait_heard(2));
    ctl->update([](player::setup::CameraSetup& setup) { setup.settings.sources.pop_back(); });
    // The update alone publishes nothing; this event is what makes the listener rebuild the switch
    // keys.
    a.emit("setup://sources", "null");
    ASSERT_TRUE(app.wait_heard(4));  // the sources event, then the change it caused
    EXPECT_EQ(registry->lookup("live:green:side"), std::nullopt);
    // Items are not found by their label.
    EXPECT_EQ(registry->lookup("big gift rain"), std::nullopt);
    EXPECT_EQ(registry->lookup("live:rule:big_gift-rain")->label, "big gift rain");
  });
  // Switches and rules at start, then the shorter switch list.
  EXPECT_EQ(count(app, "trigger://changed"), 3u);
}

TEST_F(LiveKeys, CatalogueEventsPublishTheCueKeys) {
  EventApp app = studio();
  app.run([&](shell::App& a) {
    start(a);
    a.emit("stage-link://catalog", R"({"keys":[{"id":"intro","linkable":true},{"id":"outro"}]})");
    // Comes after a good catalogue and must leave "intro" in place, because a payload that does
    // not parse is ignored.
    a.emit("stage-link://catalog", "{not json");
    app.settle();
    app.settle();
    EXPECT_EQ(registry->lookup("live:cue:intro")->label, "intro");
    // Valid JSON without "keys" counts as an empty catalogue, so the cue key goes away.
    a.emit("stage-link://catalog", R"({"other":1})");
    app.settle();
    app.settle();
    EXPECT_EQ(registry->lookup("live:cue:intro"), std::nullopt);
  });
}

// Five calls, three changes: the first switch list, the show keys appearing and the show keys
// going. The second switch list and the second switch-off equal what is already stored. What
// remains are the 3 + 2 * 2 switch keys.
TEST_F(LiveKeys, TheSameListTwiceChangesOnce) {
  EventApp app = studio();
  app.run([&](shell::App& a) {
    publish_switches(a);
    publish_switches(a);
    publish_show(a, true);
    publish_show(a, false);
    publish_show(a, false);
  });
  EXPECT_EQ(count(app, "trigger://changed"), 3u);
  EXPECT_EQ(registry->list().size(), 7u);
}

TEST_F(LiveKeys, ARefusedListKeepsTheOldOne) {
  EventApp app = studio();
  // Puts the id under another owner, straight into the registry and so without an event from
  // publish().
  ASSERT_EQ(registry->publish("page", {triggers::Trigger{"live:cue:taken", "T", "", "g", {}, triggers::run::Event{}}}),
            true);
  app.run([&](shell::App& a) {
    publish(a, "stagecues", {key("live:cue:mine", "Mine", "cue", triggers::live::Cue{"mine"})});
    // Capturing starts after the accepted list, so that the refusal is the only line expected.
    test_support::capture_log();
    publish(a, "stagecues", {key("live:cue:taken", "Taken", "cue", triggers::live::Cue{"taken"})});
    EXPECT_EQ(test_support::captured_log(),
              "live keys stagecues: item \"live:cue:taken\" belongs to another publisher\n");
  });
  // The refused list replaced nothing: the publisher's earlier key is still there, and the one
  // event counted is from the first list.
  EXPECT_TRUE(registry->lookup("live:cue:mine"));
  EXPECT_EQ(count(app, "trigger://changed"), 1u);
}

TEST_F(LiveKeys, BeatEffectsFlipAndKeyOnFollows) {
  EventApp app = studio();
  app.run([&](shell::App& a) {
    // Needed twice over: it registers the runner that fire_from relies on and publishes the key
    // that key_on looks up.
    start(a);  // fired through the registry, a live key runs here
    EXPECT_FALSE(key_on(a, "live:beat"));
    EXPECT_TRUE(triggers::fire_from(a, "live:beat"));
    EXPECT_TRUE(key_on(a, "live:beat"));
    EXPECT_TRUE(triggers::fire_from(a, "live:beat"));
    EXPECT_FALSE(key_on(a, "live:beat"));
  });
  std::vector<Heard> beats;
  for (const Heard& h : app.heard())
    if (h.event == "live://beat_fx") beats.push_back(h);
  // Each event carries the new state, not the old one. "beat_fx.on" is a single key with a dot in
  // it, not a nested object.
  EXPECT_EQ(beats, (std::vector<Heard>{{"live://beat_fx", R"({"beat_fx.on":true})"},
                                       {"live://beat_fx", R"({"beat_fx.on":false})"}}));
}

TEST_F(LiveKeys, FollowAndGreenToggleTheNamedOrLiveSource) {
  EventApp app = studio();
  app.run([&](shell::App& a) {
    // Publishing is enough here: run() is called directly and needs no runner, but key_on needs
    // the keys to be registered.
    publish_switches(a);
    EXPECT_FALSE(key_on(a, "live:follow"));
    EXPECT_TRUE(run(a, triggers::live::Follow{}));  // the live source
    // The unnamed key and the "cam" key light together, since "cam" is the live source.
    EXPECT_TRUE(key_on(a, "live:follow"));
    EXPECT_TRUE(key_on(a, "live:follow:cam"));
    EXPECT_FALSE(key_on(a, "live:follow:side"));
    EXPECT_TRUE(run(a, triggers::live::Green{"side"}));
    EXPECT_TRUE(key_on(a, "live:green:side"));
    // Green was switched on for "side" alone, so the key of the live source stays dark.
    EXPECT_FALSE(key_on(a, "live:green"));
    EXPECT_FALSE(run(a, triggers::live::Green{"gone"}));
    // The show keys were not published in this test, so this id is as unknown to the registry as
    // "missing".
    EXPECT_FALSE(key_on(a, "live:show:drop"));
    EXPECT_FALSE(key_on(a, "missing"));
  });
  // One event for each of the two toggles that worked; the one for the unknown source "gone" sends
  // none.
  EXPECT_EQ(count(app, "setup://sources"), 2u);
}

// The same actions without and with the show link and the rule engine: what is absent must give a
// plain false.
TEST_F(LiveKeys, ActionsThatNeedNeighbours) {
  auto link = std::make_shared<FakeLink>();
  EventApp bare = studio();
  bare.run([&](shell::App& a) {
    // Fails because no show key has this name, whereas "drop" on the next line is a real name and
    // gets as far as the feed.
    EXPECT_FALSE(run(a, triggers::live::Show{"party"}));
    EXPECT_FALSE(run(a, triggers::live::Show{"drop"}));  // no show running
    EXPECT_FALSE(run(a, triggers::live::Cue{"intro"}));  // no show link
    EXPECT_FALSE(run(a, triggers::live::Rule{"rain"}));
  });
  EventApp linked = studio([&](shell::Builder& b) {
    // Managed as CueLink, the type that run() asks the app for, not as the fake's own type.
    b.manage(std::shared_ptr<CueLink>(link));
    b.manage(std::shared_ptr<RuleFiring>(std::make_shared<FakeRules>()));
  });
  linked.run([&](shell::App& a) {
    EXPECT_TRUE(run(a, triggers::live::Cue{"intro"}));
    EXPECT_TRUE(run(a, triggers::live::Rule{"rain"}));
    // The rule engine is present here, so false comes from the rule id itself.
    EXPECT_FALSE(run(a, triggers::live::Rule{"dry"}));
  });
  // No hold time, sent for now, and with "deck" as the source.
  EXPECT_EQ(link->sent, std::make_tuple(std::string("intro"), false, true, std::string("deck")));
}

// Registers the registry alone: with no player there are no per-source keys and the follow action
// fails, but beat effects still work because their flag is made on demand.
TEST_F(LiveKeys, WithoutAPlayerOnlyTheFixedKeys) {
  EventApp app({}, [&](shell::Builder& b) { b.manage(registry); });
  app.run([&](shell::App& a) {
    start(a);
    EXPECT_FALSE(run(a, triggers::live::Follow{}));
    EXPECT_TRUE(triggers::fire_from(a, "live:beat"));
    EXPECT_FALSE(key_on(a, "live:follow"));
  });
  EXPECT_EQ(ids(*registry), (std::vector<std::string>{"live:follow", "live:green", "live:beat"}));
}

}  // namespace
}  // namespace livekeys
