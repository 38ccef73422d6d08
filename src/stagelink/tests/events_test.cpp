// What the studio makes of the Stage's events, one event at a time, on a link
// without a client: the states, the payloads for the pages, the rule events
// and the show's beats.
#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "link_values.hpp"
#include "stagelink/events.hpp"
#include "stagelink/testing/link.hpp"
#include "stagerules/stagerules.hpp"
#include "test_support/held_clock.hpp"

namespace stagelink {
namespace {

namespace msg = show_link::msg;
namespace driver = show_link::driver;
using testing::MemorySecrets;
using testing::RecordedEvents;

using stagelink_test::key;

// The sender is key(1) throughout, the same key the tests give to Connected and Disconnected, so
// all events belong to one Stage.
driver::Event message(msg::Msg::Body body) { return driver::Message{.message = msg::Msg{std::move(body)}, .remote = key(1)}; }
driver::Event hello(std::uint32_t v, std::string name) { return message(msg::Hello{v, "stage", "1.0.0", std::move(name), {}}); }
driver::Event clock(float bpm, std::uint32_t bar = 1) { return message(msg::Msg::Clock{.bar = bar, .beat = 0, .bpm = bpm, .at_ms = 0}); }
driver::Event section(std::string kind) { return message(msg::Fire{msg::Fire::Section{.kind = std::move(kind), .tag = 0, .at_ms = 0}}); }
driver::Event stage_status(std::optional<std::string> track) {
  return message(msg::Status{msg::StageStatus{.track = std::move(track)}});
}

std::string text(const json::Value& value) { return json::to_text(value); }

// Feeds events straight into `on_event` and looks at three results: the returned state, the fields
// of the link, and the events emitted. The link, the secrets and the recording live for one test,
// so the steps within a test build on each other.
struct EventsTest : ::testing::Test {
  std::shared_ptr<Link> link = std::make_shared<Link>();
  MemorySecrets secrets;
  // Has to be declared before `emit`, whose initializer uses it: members are initialized in the
  // order of declaration.
  std::shared_ptr<RecordedEvents> events = std::make_shared<RecordedEvents>();
  std::shared_ptr<const Emit> emit = testing::recording(events);

  std::optional<LinkState> handle(const driver::Event& event) { return on_event(*link, secrets, *emit, event); }
  std::string name() {
    // The name has a mutex of its own on the link, so it is copied out under the lock.
    std::lock_guard lock(link->name_mutex);
    return link->name;
  }
  // The rule events sent, read back.
  std::vector<stagerules::Event> rules() {
    // `value()` throws when a payload cannot be read back, so each use also checks that what was
    // sent as a rule event is readable as one.
    std::vector<stagerules::Event> out;
    for (const auto& payload : events->named("stage-link://rule")) out.push_back(stagerules::read_event(payload).value());
    return out;
  }
  // The JSON text of every event of this name.
  std::vector<std::string> sent(std::string_view event) {
    std::vector<std::string> out;
    for (const auto& payload : events->named(event)) out.push_back(text(payload));
    return out;
  }
};

TEST_F(EventsTest, StatesFollowTheConnectionAndTheHello) {
  struct Step {
    const char* what;
    driver::Event event;
    std::optional<LinkState> state;
    const char* name;
  };
  // The order matters, since all steps act on one link. A state comes back only when it changes:
  // the second hello renames the Stage to "Other" and still returns none. The hello of version 2
  // changes neither the name nor the state, so the link stays in Allow until the hello of version
  // 1. A Connected with false never asks for Allow, it just waits for the hello.
  const Step steps[] = {
      {"a Disconnected while only finding", driver::Disconnected{key(1)}, std::nullopt, ""},
      {"a fresh connection, not discovered", driver::Connected{key(1), true}, LinkState::Allow, "Glimmer Kit"},
      {"a hello of a later version", hello(2, "Later"), std::nullopt, "Glimmer Kit"},
      {"the hello", hello(1, "  Main Stage  "), LinkState::Connected, "Main Stage"},
      {"a second hello", hello(1, "Other"), std::nullopt, "Other"},
      {"the connection ends", driver::Disconnected{key(1)}, LinkState::Finding, "Other"},
      {"the pinned Stage comes back", driver::Connected{key(1), false}, std::nullopt, "Other"},
      {"its hello", hello(1, "Main Stage"), LinkState::Connected, "Main Stage"},
      {"a pinned Connected while connected", driver::Connected{key(1), false}, std::nullopt, "Main Stage"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(handle(step.event), step.state) << step.what;
    EXPECT_EQ(name(), step.name) << step.what;
  }
  // The fields agree with the last state returned: the hello that connected the link has also
  // cleared `allow`, which the fresh connection led to.
  EXPECT_TRUE(link->connected.load());
  EXPECT_FALSE(link->allow.load());
  EXPECT_TRUE(events->all().empty()) << "states reach the pages through the pump";
  EXPECT_EQ(text(status_payload(LinkState::Allow, "Glimmer Kit")), R"({"state":"allow","name":"Glimmer Kit"})");
}

TEST_F(EventsTest, TheStartingWindowOpensWhenAConnectedLinkGoesDownOrThePinnedStageComesUp) {
  // Time stands still except for `advance`, so the edge of the window can be checked to the
  // millisecond. The clock goes into the link before the first event, because the events take
  // their instants from it.
  const auto clock = std::make_shared<test_support::HeldClock>(test_support::HeldClock::Sleeps::wait_for_test,
                                                               base::Clock::Instant{std::chrono::hours(1)});
  link->clock = clock;
  const auto send = [this] { return link->send(msg::Msg{msg::Msg::Live{"big_gift"}}); };
  const std::expected<void, std::string> not_connected = std::unexpected(std::string(kNotConnected));
  const std::expected<void, std::string> starting = std::unexpected(std::string(kStageStarting));

  EXPECT_EQ(send(), not_connected) << "no window before anything happened";
  // Opens the window at 0 s. At 59 s the link still counts as starting; the repeated Connected
  // then comes at 59 s, and one second later the window is over. Had the repeat restarted it, only
  // 1 s would have passed at that point and the answer would still be "starting".
  handle(driver::Connected{key(1), false});
  EXPECT_EQ(send(), starting) << "the pinned Stage is up without its hello";
  clock->advance(std::chrono::seconds(59));
  EXPECT_EQ(send(), starting);
  handle(driver::Connected{key(1), false});
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(send(), not_connected) << "a second Connected keeps the first instant";

  handle(hello(1, "Stage"));
  EXPECT_EQ(send(), not_connected) << "connected, but there is no client to queue on";
  // Opens a new window, although the first one has run out. It is open at 59,999 ms and closed at
  // exactly 60,000 ms, so the end itself is outside.
  handle(driver::Disconnected{key(1)});
  EXPECT_EQ(send(), starting) << "a connected link just went down";
  clock->advance(std::chrono::milliseconds(59'999));
  EXPECT_EQ(send(), starting);
  clock->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(send(), not_connected);
}

TEST_F(EventsTest, AcksCataloguesAndKeysGoOutAsTheirPayloads) {
  handle(message(msg::Ack{.seq = 3, .ok = true, .why = std::nullopt, .gk_us = std::nullopt, .link_us = std::nullopt}));
  // Microseconds become fractional milliseconds: 2500 gives 2.5 and 1234 gives 1.234. An absent
  // value is written as null, as in the ack before, and the key stays in the object.
  handle(message(msg::Ack{.seq = 4, .ok = false, .why = msg::Why::NotNow, .gk_us = 2500, .link_us = 1234}));
  // The pages get the id, the label and a single `linkable` per key; the sections of the catalogue
  // do not appear in the payload.
  handle(message(msg::Catalog{
      .keys = {{"strobe", "Strobe", true, false, true}, {"haze", "Haze", false, true, false}, {"wash", "Wash", false, false, false}},
      .sections = {{"intro", "intro", 0, 8}, {"drop", "drop", 8, 16}}}));
  handle(message(msg::Fire{msg::Fire::Key{"strobe"}}));

  EXPECT_EQ(sent("stage-link://ack"),
            (std::vector<std::string>{R"({"seq":3,"ok":true,"why":null,"gk_ms":null,"link_ms":null})",
                                      R"({"seq":4,"ok":false,"why":"not_now","gk_ms":2.5,"link_ms":1.234})"}));
  EXPECT_EQ(sent("stage-link://catalog"),
            (std::vector<std::string>{R"({"keys":[{"id":"strobe","label":"Strobe","linkable":true},)"
                                      R"({"id":"haze","label":"Haze","linkable":false},)"
                                      R"({"id":"wash","label":"Wash","linkable":false}]})"}));
  EXPECT_EQ(sent("stage-link://fire"), (std::vector<std::string>{R"({"id":"strobe"})"}));
  EXPECT_TRUE(sent("stage-link://rule").empty()) << "a key fire is not a rule event here";
}

TEST_F(EventsTest, ClocksBecomeBarsWithAWholeTempoFrom0To999) {
  struct Case {
    float bpm;
    std::uint32_t whole;
  };
  // Halves round up: 126.5 gives 127, where rounding to even would give 126. 2000 is held to 999
  // and -3 to 0. NaN gives 0 and needs handling before the conversion, because converting NaN or a
  // negative whole number to an unsigned integer is undefined in C++.
  for (const Case c : {Case{127.5F, 128}, Case{126.5F, 127}, Case{2000, 999}, Case{-3, 0},
                       Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    handle(clock(c.bpm, 9));
    // The recording grows over the loop, so the bar of this case is the last one. The assert keeps
    // `back()` off an empty vector.
    const auto bars = rules();
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back(), stagerules::Event(stagerules::event::Bar{.bar = 9, .bpm = c.whole})) << c.bpm;
  }
}

TEST_F(EventsTest, SectionsAreRuleEventsAndOtherMessagesNone) {
  handle(section("drop"));
  handle(section("chorus"));
  // A beat is a Fire like the sections above, yet it makes no rule event. The total of two at the
  // end covers all event names, so it also shows that these messages send nothing to the pages.
  for (msg::Msg::Body body : {msg::Msg::Body{msg::Msg::Scene{"x"}}, msg::Msg::Body{msg::Msg::Want{true}},
                              msg::Msg::Body{msg::Msg::Live{"y"}}, msg::Msg::Body{msg::Fire{msg::Fire::Beat{1, 1, 0}}}})
    EXPECT_EQ(handle(message(body)), std::nullopt);
  const auto made = rules();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made, (std::vector<stagerules::Event>{stagerules::event::Section{"drop"}, stagerules::event::Section{"chorus"}}));
  EXPECT_EQ(events->all().size(), 2u);
}

TEST_F(EventsTest, TrackChangesNeedAPrimedMemoryAndANewTrack) {
  struct Step {
    std::optional<std::string> track;
    bool change;
  };
  // The first "One" only primes the memory and the repeat is no change; "Two" is. A status without
  // a track is remembered as well, without counting as a change itself, which is why the following
  // "Two" counts as new although it was the last track named.
  const Step steps[] = {{"One", false}, {"One", false}, {"Two", true}, {std::nullopt, false}, {"Two", true}};
  for (const Step& step : steps) {
    const auto before = events->named("stage-link://rule").size();
    handle(stage_status(step.track));
    EXPECT_EQ(events->named("stage-link://rule").size() - before, step.change ? 1u : 0u) << step.track.value_or("none");
  }
  // A status of the studio's own kind makes no track change. The disconnect then empties the
  // memory, so "Three" primes it again like the first "One" did, and the count stays at two.
  handle(message(msg::Status{msg::StudioStatus{}}));
  handle(driver::Disconnected{key(1)});
  handle(stage_status("Three"));
  EXPECT_EQ(events->named("stage-link://rule").size(), 2u) << "a disconnect unsets the memory again";
  for (const auto& event : rules()) EXPECT_EQ(event, stagerules::Event(stagerules::event::TrackChange{}));
}

}  // namespace
}  // namespace stagelink
