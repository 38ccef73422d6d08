// Firing an item by id or alias, with the events the pages and back-end
// listeners hear.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "streamdeck/service.hpp"
#include "triggers/commands.hpp"
#include "triggers/deck_actions.hpp"
#include "triggers/testing/event_app.hpp"

namespace triggers {
namespace {

using testing::EventApp;
using testing::Heard;

// A deck that knows one camera source, "cam", and remembers what it was asked.
struct FakeDeck : DeckActions {
  // Records the guest flag beside the video, so a test can see what firing read from the deck
  // service.
  void play_video(shell::App&, std::string video, bool guest) override {
    std::lock_guard guard(lock);
    played.emplace_back(std::move(video), guest);
  }
  bool switch_source(shell::App&, const std::string& source) override {
    // Called without holding the lock and before the answer is given, so a test can run code in
    // the middle of a firing.
    if (on_switch) on_switch();
    return source == "cam";
  }
  std::mutex lock;
  std::vector<std::pair<std::string, bool>> played;
  std::function<void()> on_switch;
};

// Only these names are recorded; an event under another name would not appear in heard().
const std::vector<std::string> kEvents{"sound://ask", "trigger://fire", "trigger://fired", "trigger://changed"};

class Firing : public ::testing::Test {
 protected:
  // The callback runs while events is being constructed, so it may use only members that are
  // declared before events.
  Firing()
      : events(kEvents, [this](shell::Builder& b) {
          b.manage(registry);
          // Converted to the interface type because firing looks the deck up as DeckActions, not
          // as FakeDeck.
          b.manage(std::shared_ptr<DeckActions>(deck));
        }) {
    Trigger event{"hello", "Hello", "", "g", {"hi", "hey"}, run::Event{}};
    Trigger sound{"ding", "Ding", "", "g", {}, run::Sound{"https://s.example/ding.mp3"}};
    Trigger video{"clip", "Clip", "", "g", {}, run::Video{"job-7"}};
    Trigger source{"desk", "Desk", "", "g", {}, run::Source{"cam"}};
    Trigger nowhere{"nowhere", "Nowhere", "", "g", {}, run::Source{"no-such-cam"}};
    Trigger party{"party", "Party", "", "g", {}, run::Live{live::Show{"party"}}};
    EXPECT_EQ(registry->publish("page", {event, sound, video, source, nowhere, party}), true);
  }

  // Fires each key in turn and gives the outcomes.
  std::vector<bool> fire(std::vector<std::string> keys) {
    std::vector<bool> outcomes;
    // run joins its worker before it returns, so outcomes can be read afterwards without a lock.
    events.run([&](shell::App& app) {
      for (const auto& key : keys) outcomes.push_back(fire_from(app, key));
    });
    return outcomes;
  }

  // These two must stay above events: members are initialised in the order of declaration, and the
  // constructor of events already registers both.
  std::shared_ptr<Triggers> registry = std::make_shared<Triggers>();
  std::shared_ptr<FakeDeck> deck = std::make_shared<FakeDeck>();
  EventApp events;
};

// The item's announcement carries "hello", its id, and the closing event carries "hey", the key
// used.
TEST_F(Firing, AnAliasOfAnEventItemAnnouncesTheIdThenTheKey) {
  EXPECT_EQ(fire({"hey"}), std::vector<bool>{true});
  EXPECT_EQ(events.heard(), (std::vector<Heard>{{"trigger://fire", R"({"id":"hello"})"},
                                                {"trigger://fired", R"({"id":"hey","ok":true})"}}));
}

// "Hello" is the label of an item whose id is "hello": labels are not searched, and ids match by
// exact case.
TEST_F(Firing, AnUnknownKeyOnlyReportsFailure) {
  EXPECT_EQ(fire({"Hello"}), std::vector<bool>{false});
  EXPECT_EQ(events.heard(), (std::vector<Heard>{{"trigger://fired", R"({"id":"Hello","ok":false})"}}));
}

TEST_F(Firing, ASoundItemAsksThePageToPlayIt) {
  EXPECT_EQ(fire({"ding"}), std::vector<bool>{true});
  EXPECT_EQ(events.heard(), (std::vector<Heard>{{"sound://ask", R"({"src":"https://s.example/ding.mp3","fx":true})"},
                                                {"trigger://fired", R"({"id":"ding","ok":true})"}}));
}

// The fixture manages a DeckActions but no DeckService, so the guest flag falls back to false.
TEST_F(Firing, AVideoPlaysWithoutADeckServiceAsNoGuest) {
  EXPECT_EQ(fire({"clip"}), std::vector<bool>{true});
  EXPECT_EQ(deck->played, (std::vector<std::pair<std::string, bool>>{{"job-7", false}}));
}

// "nowhere" fails because the deck refuses its source, and "party" because no LiveActions is
// registered. The failures do not stop the keys after them, and a source item emits nothing but
// the closing event.
TEST_F(Firing, SourcesAndLiveActionsReportTheirOutcome) {
  EXPECT_EQ(fire({"desk", "nowhere", "party"}), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(events.heard(), (std::vector<Heard>{{"trigger://fired", R"({"id":"desk","ok":true})"},
                                                {"trigger://fired", R"({"id":"nowhere","ok":false})"},
                                                {"trigger://fired", R"({"id":"party","ok":false})"}}));
}

TEST_F(Firing, AnActionMayPublishWhileItIsFired) {
  // Runs inside switch_source, on the thread that is firing. Publishing takes the registry's
  // mutex, which is not recursive, so this works only because lookup has already released it.
  deck->on_switch = [this] {
    EXPECT_EQ(registry->publish("deck", {Trigger{"new", "New", "", "g", {}, run::Event{}}}), true);
  };
  EXPECT_EQ(fire({"desk"}), std::vector<bool>{true});
  EXPECT_TRUE(registry->lookup("new"));
}

TEST(FiringWithoutRegistry, GivesFalseAndEmitsNothing) {
  EventApp events(kEvents);
  // Starts as true so that the check below fails if the body never runs or fire_from does not give
  // false.
  bool ok = true;
  events.run([&](shell::App& app) { ok = fire_from(app, "anything"); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(events.heard().empty());
}

TEST(FiringVideo, ReadsTheGuestFlagOfTheDeckService) {
  auto deck = std::make_shared<FakeDeck>();
  auto registry = std::make_shared<Triggers>();
  auto service = std::make_shared<streamdeck::DeckService>();
  // Written without the lock, as no other thread has the service yet.
  service->shared().state.guest = true;
  ASSERT_EQ(registry->publish("page", {Trigger{"clip", "Clip", "", "g", {}, run::Video{"sample-1"}}}), true);
  EventApp events(kEvents, [&](shell::Builder& b) {
    b.manage(registry);
    b.manage(service);
    b.manage(std::shared_ptr<DeckActions>(deck));
  });
  events.run([](shell::App& app) { EXPECT_TRUE(fire_from(app, "clip")); });
  EXPECT_EQ(deck->played, (std::vector<std::pair<std::string, bool>>{{"sample-1", true}}));
}

// Three calls lead to one event: the first adds the list, the second finds an equal one and the
// third is refused.
TEST(PublishCommand, EmitsChangedOnlyForAChange) {
  auto registry = std::make_shared<Triggers>();
  EventApp events(kEvents, [&](shell::Builder& b) { b.manage(registry); });
  const std::vector<Trigger> items{Trigger{"a", "A", "", "g", {}, run::Event{}}};
  events.run([&](shell::App& app) {
    EXPECT_EQ(trigger_publish(app, *registry, "page", items), std::nullopt);
    EXPECT_EQ(trigger_publish(app, *registry, "page", items), std::nullopt);
    // The owner is tested before the items, so valid items do not help an empty owner.
    EXPECT_EQ(trigger_publish(app, *registry, "", items), "owner must be 1 to 32 characters");
  });
  EXPECT_EQ(events.heard(), (std::vector<Heard>{{"trigger://changed", "null"}}));
  // The empty icon is written out while the empty alias list is left out, and the refused call has
  // left the item in place.
  EXPECT_EQ(json::to_text(trigger_list(*registry)), R"([{"id":"a","label":"A","icon":"","group":"g","run":{"kind":"event"}}])");
}

}  // namespace
}  // namespace triggers
