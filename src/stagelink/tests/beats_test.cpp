// The show's beats from the Stage's clock and beat fires, while a show runs.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <thread>

#include "show/clock_ms.hpp"
#include "show/feed.hpp"
#include "stagelink/events.hpp"
#include "stagelink/testing/link.hpp"

namespace stagelink {
namespace {

namespace msg = show_link::msg;
namespace driver = show_link::driver;
namespace director = showdirector::types;

// The show's clock starts with this program rather than at its first use in
// the stale sound level's test, which waits for the clock to pass 1.5 s: the
// tests that ran before it have then spent that time already.
[[maybe_unused]] const std::uint64_t kClockStarted = show::clock_ms::now();

// Wraps a message body as the driver would deliver it, with an empty remote, so on_event can be
// called without a connection.
driver::Event bare_message(msg::Msg::Body body) {
  return driver::Message{.message = msg::Msg{std::move(body)}, .remote = {}};
}
driver::Event bare_clock(float bpm, std::uint32_t bar) {
  return bare_message(msg::Msg::Clock{.bar = bar, .beat = 0, .bpm = bpm, .at_ms = 0});
}
driver::Event beat(std::uint32_t n, std::uint32_t bar) {
  return bare_message(msg::Fire{msg::Fire::Beat{.n = n, .bar = bar, .at_ms = 0}});
}
driver::Event bare_section(std::string kind) {
  return bare_message(msg::Fire{msg::Fire::Section{.kind = std::move(kind), .tag = 0, .at_ms = 0}});
}

// Calls on_event directly on the test's thread with a show channel of its own. Whatever the show
// is sent is therefore already in the channel when on_event returns, and the tests need no waiting
// for it.
struct BeatsTest : ::testing::Test {
  std::shared_ptr<show::Channel> channel = std::make_shared<show::Channel>(0);
  std::shared_ptr<Link> link = std::make_shared<Link>();
  testing::MemorySecrets secrets;
  Emit emit = [](std::string_view, const json::Value&) {};

  void SetUp() override {
    // Zero stands for no level measured, which makes the beats carry kLevel.
    link->show->level_at.store(0);
    show::set_feed(*link->show, show::Sender(channel));
  }
  void TearDown() override {
    show::set_feed(*link->show, std::nullopt);
    link->show->level_at.store(0);
  }
  // Replaces the whole beat state, so a case does not depend on the events before it.
  void start_from(show::BeatState state) {
    link->show->beats.with([&](show::BeatState& beats) { beats = state; });
  }
  // What the show received from one event.
  std::optional<director::Event> feed(const driver::Event& event) {
    // The first receive takes the event, if there is one; the second must find the channel empty.
    on_event(*link, secrets, emit, event);
    auto got = channel->try_recv();
    EXPECT_FALSE(channel->try_recv()) << "one event at most";
    return got;
  }
};

constexpr float kLevel = 0.5F;  // no sound level measured

TEST_F(BeatsTest, BeatsFollowTheClockUntilTheStageSendsItsOwn) {
  using show::BeatMode;
  struct Case {
    const char* what;
    show::BeatState from;
    driver::Event event;
    std::optional<director::Event> to_show;
  };
  const director::Event drop = director::event::Drop{};
  // In each starting state the first number is the last bar and the second the tempo. With no bar
  // known yet, a first beat fire is a downbeat by its number: 8 is a multiple of 4, 6 is not. Once
  // beats are followed, a change of bar decides instead: beat 10 is no multiple of 4 but opens bar
  // 3 after bar 2, so it is a downbeat.
  const Case cases[] = {
      {"a beat fire before any tempo", {BeatMode::Waiting, 0, 0, false}, beat(4, 1), std::nullopt},
      {"a first clock", {BeatMode::Waiting, 0, 0, false}, bare_clock(120, 5), director::event::Beat{120, true, kLevel}},
      {"a clock after beat fires", {BeatMode::Following, 5, 120, true}, bare_clock(130, 6), std::nullopt},
      {"a clock without a tempo", {BeatMode::Waiting, 0, 0, false}, bare_clock(0, 6), std::nullopt},
      {"a clock with the tempo known",
       {BeatMode::Waiting, 0, 110, false},
       bare_clock(-1, 6),
       director::event::Beat{110, true, kLevel}},
      {"a first beat fire on a bar line",
       {BeatMode::Waiting, 0, 120, false},
       beat(8, 2),
       director::event::Beat{120, true, kLevel}},
      {"a first beat fire inside a bar",
       {BeatMode::Waiting, 0, 120, false},
       beat(6, 2),
       director::event::Beat{120, false, kLevel}},
      {"a beat of the same bar",
       {BeatMode::Following, 2, 120, true},
       beat(9, 2),
       director::event::Beat{120, false, kLevel}},
      {"a beat of a new bar",
       {BeatMode::Following, 2, 120, true},
       beat(10, 3),
       director::event::Beat{120, true, kLevel}},
      {"a drop", {BeatMode::Waiting, 0, 0, false}, bare_section("drop"), drop},
      {"another section", {BeatMode::Waiting, 0, 0, false}, bare_section("Drop"), std::nullopt},
      {"the beats are off", {BeatMode::Off, 0, 120, false}, bare_clock(120, 1), std::nullopt},
  };
  // The state is set anew for each row, so rows can be added or moved freely.
  for (const Case& c : cases) {
    start_from(c.from);
    EXPECT_EQ(feed(c.event), c.to_show) << c.what;
  }
  // The clock at 140 sends no beat while the stage's own beats are followed, but its tempo is
  // kept. The beat fire in bar 7 then carries 140 rather than 120, and is a downbeat because the
  // bar changed.
  start_from({BeatMode::Following, 5, 120, true});
  feed(bare_clock(140, 6));
  EXPECT_EQ(feed(beat(1, 7)), (director::Event{director::event::Beat{140, true, kLevel}})) << "beats use the clock's tempo";
}

TEST_F(BeatsTest, TheSoundLevelCountsWhileFresh) {
  start_from({show::BeatMode::Waiting, 0, 0, false});
  // The level is stored as the bits of a float, so it must be written with bit_cast and not as a
  // number.
  link->show->level_bits.store(std::bit_cast<std::uint32_t>(0.75F));
  // The time is stored plus one, which keeps 0 free for "not measured" even at millisecond 0.
  link->show->level_at.store(show::clock_ms::now() + 1);
  EXPECT_EQ(feed(bare_clock(100, 1)), (director::Event{director::event::Beat{100, true, 0.75F}}));

  // Measured at millisecond 0 of the show's clock: stale once 1,500 ms have passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The loop ends above 1,501 ms, past the 1,500 ms limit for a level measured at 0. The deadline
  // keeps a stuck clock from hanging the test; the assertion below then fails.
  while (show::clock_ms::now() <= 1501 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GT(show::clock_ms::now(), 1501u);
  link->show->level_at.store(1);
  // Back to waiting, since the first clock has already changed the state.
  start_from({show::BeatMode::Waiting, 0, 0, false});
  EXPECT_EQ(feed(bare_clock(100, 1)), (director::Event{director::event::Beat{100, true, kLevel}}));
}

TEST_F(BeatsTest, WithoutAShowNothingIsFedButRuleEventsStillGo) {
  show::set_feed(*link->show, std::nullopt);
  std::size_t rules = 0;
  // The comparison adds 1 for a rule event and 0 for any other.
  emit = [&rules](std::string_view event, const json::Value&) { rules += event == "stage-link://rule"; };
  on_event(*link, secrets, emit, bare_clock(120, 1));
  on_event(*link, secrets, emit, bare_section("drop"));
  EXPECT_FALSE(channel->try_recv());
  // One rule event each for the clock and the section, though the channel stayed empty.
  EXPECT_EQ(rules, 2u);
}

}  // namespace
}  // namespace stagelink
