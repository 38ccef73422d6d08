// The deck service in a headless studio: its listeners, its hooks' answers
// and the key actions that reach the player, the camera set-up, the clip
// library and trigger firing, with a pretend keypad on the fake backend.
#include "streamdeck/service/start.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hooks.hpp"
#include "library/library.hpp"
#include "player_engine/cmd.hpp"
#include "player_engine/player.hpp"
#include "streamdeck/commands.hpp"
#include "streamdeck/kind.hpp"
#include "streamdeck/testing/fake_hid.hpp"
#include "test_support/eventually.hpp"
#include "test_support/from_program.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"
#include "token_store/testing/test_stores.hpp"
#include "triggers/commands.hpp"
#include "triggers/testing/event_app.hpp"
#include "triggers/triggers.hpp"

namespace streamdeck::service {
namespace {

namespace fs = std::filesystem;
using triggers::testing::EventApp;
using triggers::testing::Heard;
using namespace std::chrono_literals;

const streamdeck::hid::DeviceInfo kMk2{"/dev/hidraw3", kVendorId, 0x0080};

std::vector<std::uint8_t> no_keys() {
  // Four header bytes, then one byte for each of the 15 keys, 0 while the key is up: 19 bytes in
  // all.
  std::vector<std::uint8_t> report{0x01, 0x00, 15, 0x00};
  report.resize(4 + 15, 0);
  return report;
}

// A report gives the state of all keys at once, so this one also says that the other 14 are up.
// `key` must be below 15: key 12 sets byte 16, and key 15 would write past the end.
std::vector<std::uint8_t> press(std::size_t key) {
  std::vector<std::uint8_t> report = no_keys();
  report[4 + key] = 1;
  return report;
}

// Key images a keypad has received whole: reports that carry an image's last chunk.
std::size_t images(const streamdeck::testing::FakeKeypad& keypad) {
  // The size is tested first so that a short report is never indexed past its end; each match adds
  // 1.
  std::size_t n = 0;
  for (const auto& report : keypad.written()) n += report.size() > 3 && report[3] == 1;
  return n;
}

// Holds the parts a studio is made of, so a test can prepare them before the app exists and
// inspect them while it runs or after it has ended. The app gets the same registry, camera control
// and library by shared pointer, not copies.
class DeckStudio : public ::testing::Test {
 protected:
  DeckStudio() {
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    // The deck lock of this test's own, apart from any studio running beside it.
    fs::create_directory(data / "run");
    // The XDG rules ask that a runtime folder be open to its owner alone.
    fs::permissions(data / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (data / "run").c_str(), 1);
    // One source has a name and the other only a camera name, so the deck's labels are tested both
    // ways: "Desk" and "USB Cam".
    ctl->update([](player::setup::CameraSetup& setup) {
      setup.settings.sources = {{.id = "cam", .name = "Desk"}, {.id = "side", .camera_name = "USB Cam"}};
      setup.settings.live = "cam";
    });
  }

  // The player is given the fixture's own command channel, so whatever it is asked to play can be
  // read back from `commands`. The listed events are those the tests look for in `heard`.
  EventApp make_app() {
    return EventApp({"deck://status", "deck://page", "player://error", "setup://sources", "trigger://fired"},
                    [&](shell::Builder& b) {
                      b.manage(registry);
                      b.manage(studio);
                      player_engine::PlayerShared shared;
                      shared.ctl = ctl;
                      b.manage(std::make_shared<player_engine::Player>(player_engine::Hooks{}, shared,
                                                                [this](player_engine::Player&) { return commands; }));
                    });
  }

  // Starts the service on the fake backend, as set-up does with the real one.
  std::shared_ptr<DeckService> start_deck(shell::App& app) {
    auto deck = start(app, std::make_unique<streamdeck::testing::FakeBackend>(fake), clock);
    app.manage(deck);
    return deck;
  }

  // Creates the folder as well, so that a test can put a clip file there. Such a file stands for a
  // finished download, as the library has no service to fetch from.
  fs::path clips(shell::App& app) {
    const auto dir = library::clips_dir(app);
    EXPECT_TRUE(dir);
    fs::create_directories(*dir);
    return *dir;
  }

  // The path of the next clip the player was asked to play, waiting for it.
  std::optional<std::string> played() {
    std::optional<std::string> path;
    (void)test_support::eventually([&] {
      // Takes everything waiting in the channel: commands other than Play are dropped, and of
      // several Plays the last one counts. What is read is gone, so a second call waits for a new
      // Play, and after 5 s without one the answer is none.
      while (auto cmd = commands->try_recv())
        if (const auto* play = std::get_if<player_engine::Play>(&*cmd)) path = play->path;
      return path.has_value();
    }, 5s);
    return path;
  }

  // Copies the whole state under the lock, so a test compares one steady snapshot while the runner
  // thread goes on working.
  Shared state(DeckService& deck) {
    std::lock_guard lock(deck.shared().lock);
    return deck.shared().state;
  }

  test_support::TempDir data;
  std::shared_ptr<triggers::Triggers> registry = std::make_shared<triggers::Triggers>();
  std::shared_ptr<player::setup::CameraCtl> ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  std::shared_ptr<player_engine::CmdChannel> commands = std::make_shared<player_engine::CmdChannel>(player_engine::kCommandCapacity);
  // No token stored and no service listening: nothing can be downloaded.
  std::shared_ptr<library::Zovuzo> studio = std::make_shared<library::Zovuzo>(
      api::Api("http://127.0.0.1:9"), std::make_shared<token_store::testing::MemoryStore>());
  streamdeck::testing::FakeBackend fake;
  std::shared_ptr<test_support::HeldClock> clock = std::make_shared<test_support::HeldClock>(
      test_support::HeldClock::Sleeps::move_the_time, base::Clock::Instant{std::chrono::hours(1)});
};

TEST_F(DeckStudio, TheListenersKeepSourcesRevisionAndTheClipOnAirCurrent) {
  EventApp app = make_app();
  app.run([&](shell::App& a) {
    const auto deck = start_deck(a);
    // No event has been sent yet: these sources come from the direct read in `start`. The flag
    // marks the live one.
    EXPECT_EQ(state(*deck).sources, (std::vector<player::setup::DeckSource>{{"cam", "Desk", true},
                                                                            {"side", "USB Cam", false}}));
    const std::uint64_t revision = state(*deck).revision;

    ctl->update([](player::setup::CameraSetup& setup) { setup.settings.sources.pop_back(); });
    // The payload is only a signal. The listener never parses it and reads the sources from the
    // camera control again, so the removed one disappears.
    a.emit("setup://sources", "not even json");
    app.settle();
    EXPECT_EQ(state(*deck).sources.size(), 1u);
    // A change of sources does not count as a revision.
    EXPECT_EQ(state(*deck).revision, revision);

    // Three events must raise the number by three; none may be merged or lost.
    for (int i = 0; i < 3; ++i) a.emit("trigger://changed", "null");
    app.settle();
    EXPECT_EQ(state(*deck).revision, revision + 3);

    struct Case {
      const char* payload;
      // What the air state holds for the player after this payload.
      std::optional<std::string> player;
    };
    // The cases run in order on one state. The first sets a path and the second, valid but without
    // a path, clears it. The third (text after the object) and fourth (a string for a flag) are
    // refused, so the cleared value stays. The fifth shows that blanks around the object are
    // accepted.
    const Case cases[] = {
        {R"({"playing":true,"path":"/c/a.mp4","layer":false,"plays":1})", "/c/a.mp4"},
        {R"({"playing":true})", std::nullopt},
        {R"({"playing":true,"path":"/c/b.mp4"} trailing)", std::nullopt},
        {R"({"playing":"yes","path":"/c/b.mp4"})", std::nullopt},
        {R"(  {"playing":true,"path":"/c/c.mp4"}  )", "/c/c.mp4"},
    };
    for (const Case& c : cases) {
      a.emit("player://state", c.payload);
      app.settle();
      const Air air = state(*deck).air;
      EXPECT_EQ(air.player, c.player) << c.payload;
      // No payload here speaks for the remote layer, so the layer's clip stays unset throughout.
      EXPECT_EQ(air.current, std::nullopt) << c.payload;
      EXPECT_FALSE(air.from_layer);
    }
    deck->stop();
  });
}

TEST_F(DeckStudio, TicksCountWhole150MsPeriodsAndPostersComeFromTheClipsFolder) {
  EventApp app = make_app();
  app.run([&](shell::App& a) {
    const fs::path folder = clips(a);
    std::ofstream(folder / "job-1.still.webp") << "webp";
    std::ofstream(data.path() / "outside.still.webp") << "not a clip";
    // The hooks are built without a service, so no runner thread shares the clock and the steps
    // below are exact.
    const Hooks hooks = studio_hooks(a, folder, clock, clock->now());
    clock->advance(149ms);
    EXPECT_EQ(hooks.ticks(), 0u);
    clock->advance(1ms);
    EXPECT_EQ(hooks.ticks(), 1u);
    // 149 + 1 + 300 = 450 ms, which is three whole periods.
    clock->advance(300ms);
    EXPECT_EQ(hooks.ticks(), 3u);

    EXPECT_EQ(hooks.poster("job-1"), (std::vector<std::uint8_t>{'w', 'e', 'b', 'p'}));
    EXPECT_EQ(hooks.poster("job-2"), std::nullopt);
    EXPECT_EQ(hooks.poster("../outside"), std::nullopt) << "only a clip id names a poster";
    // With no clips folder there is no poster, even for an id that has one above.
    EXPECT_EQ(studio_hooks(a, std::nullopt, clock, clock->now()).poster("job-1"), std::nullopt);

    // The registry is empty here: an unknown id gives no offer, and neither firing it nor asking
    // for its live key answers true.
    EXPECT_EQ(hooks.lookup_trigger("nothing"), std::nullopt);
    EXPECT_FALSE(hooks.fire_trigger("nothing"));
    EXPECT_FALSE(hooks.live_key_on("nothing"));
  });
}

TEST_F(DeckStudio, AGuestVideoPlaysTheSampleOnTheCameraEvenInLayerMode) {
  EventApp app = make_app();
  app.run([&](shell::App& a) {
    const fs::path sample = clips(a) / "sample-1.mp4";
    std::ofstream(sample) << "clip";
    // Layer mode would send a library clip to the remote layer. The guest flag has to win over it,
    // so the sample's path arrives at the player instead.
    ctl->update([](player::setup::CameraSetup& setup) { setup.settings.mode = player::setup::Mode::Layer; });
    play_video(a, "sample-1", true);
    EXPECT_EQ(played(), sample.string());
  });
}

TEST_F(DeckStudio, AVideoThatCannotBeFetchedIsOnePlayerErrorAndPlaysNothing) {
  EventApp app = make_app();
  app.run([&](shell::App& a) {
    clips(a);
    play_video(a, "job-404", false);
    // The fetch runs as a spawned task after `play_video` has returned, so its error has to be
    // waited for.
    ASSERT_TRUE(test_support::eventually([&] {
      for (const Heard& h : app.heard())
        if (h.event == "player://error") return true;
      return false;
    }));
  });
  // Counted only after the app has ended, so that a second report arriving late would show up too.
  std::size_t errors = 0;
  for (const Heard& h : app.heard()) errors += h.event == "player://error";
  EXPECT_EQ(errors, 1u);
  EXPECT_FALSE(commands->try_recv());
}

TEST_F(DeckStudio, ARefusedSourceSwitchSaysWhyAndAnswersFalse) {
  EventApp app = make_app();
  app.run([&](shell::App& a) {
    // Capturing has to begin before the switch, because the refusal is logged during the call.
    test_support::capture_log();
    EXPECT_FALSE(switch_source(a, "nowhere"));
    const std::string said = test_support::captured_log();
    EXPECT_TRUE(said.starts_with("stream deck source switch failed: ")) << said;
    EXPECT_TRUE(said.ends_with("\n"));
    // The same call with a known id succeeds, so the refusal above was due to the id and not to
    // the set-up.
    EXPECT_TRUE(switch_source(a, "side"));
    EXPECT_EQ(ctl->settings().live, "side");
  });
}

TEST_F(DeckStudio, FiredTriggerItemsReachTheDeckActions) {
  ASSERT_TRUE(registry->publish("page", {{"clip", "Clip", "", "g", {}, triggers::run::Video{"job-1"}},
                                         {"desk", "Desk", "", "g", {}, triggers::run::Source{"side"}}}));
  EventApp app = make_app();
  app.run([&](shell::App& a) {
    const fs::path clip = clips(a) / "job-1.mp4";
    std::ofstream(clip) << "clip";
    // Starting the service registers the deck's trigger actions, and they stay registered after
    // the stop: firing a trigger needs no runner.
    start_deck(a)->stop();
    EXPECT_TRUE(triggers::fire_from(a, "desk"));
    // Switching a source is finished when the call returns, so it is checked at once; a video is
    // played by a spawned task, so `played` waits for it.
    EXPECT_EQ(ctl->settings().live, "side");
    EXPECT_TRUE(triggers::fire_from(a, "clip"));
    EXPECT_EQ(played(), clip.string());
  });
}

TEST_F(DeckStudio, AKeypadShowsTheStudioAndItsPressesActThroughTheRealHooks) {
  ASSERT_TRUE(registry->publish("page", {{"desk", "Desk", "", "g", {}, triggers::run::Source{"side"}}}));
  // Attached before the service starts, so the keypad is already there when the runner looks for
  // one.
  const auto keypad = fake.attach(kMk2);
  EventApp app = make_app();
  std::size_t page_events = 0;
  app.run([&](shell::App& a) {
    // A real-size portrait clip (1080 x 1920) stands in the clips folder as a Library clip.
    const fs::path clip = clips(a) / "job-1.mp4";
    fs::copy_file(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / "portrait-3s.mp4", clip);
    const auto deck = start_deck(a);
    ASSERT_TRUE(test_support::eventually([&] { return deck_status(deck->shared()).state == "connected"; }));
    // The first drawing gives each of the 15 keys a face.
    ASSERT_TRUE(test_support::eventually([&] { return images(*keypad) >= 15; }));
    deck_videos(deck->shared(), {{"job-1", "First", false}}, false);
    // The new video changes at least key 0, hence one more image; "at least", since other keys may
    // be drawn again too.
    ASSERT_TRUE(test_support::eventually([&] { return images(*keypad) >= 16; }));

    // The automatic layout: video 0 on key 0, the two sources on keys 11 and 12.
    keypad->push_input(press(0));
    EXPECT_EQ(played(), clip.string());
    // This report also lets key 0 go, as its byte is 0 again.
    keypad->push_input(press(12));
    ASSERT_TRUE(test_support::eventually([&] { return ctl->settings().live == std::optional<std::string>("side"); }));

    // The page's layout: key 0 fires the trigger, key 1 pages on.
    ASSERT_TRUE(deck_layout(deck->shared(),
                            {{{DeckKey{"desk", ""}, DeckKey{"deck:next", ""}}}, {{DeckKey{"deck:back", ""}}}}, 0));
    // Back to "cam", so that the trigger, which makes "side" live, has a switch to make again.
    ctl->update([](player::setup::CameraSetup& setup) { setup.settings.live = "cam"; });
    const auto fired = [&] {
      std::size_t n = 0;
      for (const Heard& h : app.heard()) n += h.event == "trigger://fired";
      return n;
    };
    // Until the runner's next pass takes the layout in, key 0 still plays
    // video 0: it is pressed and let go until the trigger fires.
    ASSERT_TRUE(test_support::eventually([&] {
      keypad->push_input(press(0));
      const bool done = test_support::eventually([&] { return fired() == 1; }, 200ms);
      // Sent after a successful try as well, so the press of key 1 below starts with all keys up.
      keypad->push_input(no_keys());
      return done;
    }));
    keypad->push_input(press(1));
    // The layout was set with page 0 showing, so paging on once gives page 1.
    ASSERT_TRUE(test_support::eventually([&] { return state(*deck).page == 1; }));

    // Taken just before the stop, so the difference below is what stopping alone sends.
    const auto before = keypad->features().size();
    deck->stop();
    // `stop` waits for the runner, so its last report can be checked right away: exactly one
    // feature report more, and it is the reset for this kind of keypad.
    EXPECT_EQ(keypad->features().size(), before + 1);
    EXPECT_EQ(keypad->features().back(), Kind::from_ids(kVendorId, 0x0080)->reset_report());
  });
  // The payload is the bare page number as text. One press must give one event, even though the
  // key was pressed while the runner kept passing.
  for (const Heard& h : app.heard()) page_events += h.event == "deck://page" && h.payload == "1";
  EXPECT_EQ(page_events, 1u);
  const auto heard = app.heard();
  // The status is compared as whole JSON text, so the order of the fields and the null message
  // count too. It may stand anywhere among the events, since other statuses can come before and
  // after it.
  EXPECT_NE(std::find(heard.begin(), heard.end(),
                      Heard{"deck://status", R"({"devices":["Stream Deck MK.2"],"state":"connected",)"
                                             R"("model":"Stream Deck MK.2","message":null,"otherApp":false})"}),
            heard.end());
}

}  // namespace
}  // namespace streamdeck::service
