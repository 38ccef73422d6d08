/*
 * Runs a launched player on real threads with a fake device sink, and checks its pacing, commands,
 * events and shutdown. The fixture takes the standard launch parts and swaps in fakes that write
 * to shared logs, and held clocks time the compose and pool loops. Tests mostly start the player,
 * wait with eventually for an effect of its threads, call shutdown and then read the logs. Some
 * put the standard composer or clip decoder back to cover the real path. The last tests need no
 * fixture: they start the studio's own player, or check the camera rule and the state's JSON.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

#include "base/thread_keeper.hpp"
#include "fakes.hpp"
#include "player_engine/clips/play.hpp"
#include "player_engine/device_watch.hpp"
#include "player_engine/player.hpp"
#include "player_engine/start.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/test_data.hpp"

namespace player_engine {
namespace {

using namespace std::chrono_literals;
using testing::FakeComposer;
using testing::FakeSink;
using testing::FakeSinkOptions;
using testing::SinkLog;

using testing::kStep;

// Polls `done` in real time; the limit only matters when the test fails.
bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
  // Real time, although the player runs on held clocks: the wait is for other threads to get on
  // with their work.
  const auto until = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the limit, so it is tried at least once however short the limit
  // is.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Gathers events from whichever thread emits them, hence the mutex. The hooks capture this object,
// so it must outlive the player that uses them. copy() returns a snapshot that can be compared
// without holding the lock.
struct Events {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> list;
  Hooks hooks() {
    return Hooks{.emit = [this](std::string_view name, const std::string& payload) {
      std::lock_guard lock(mutex);
      list.emplace_back(std::string(name), payload);
    }};
  }
  std::vector<std::pair<std::string, std::string>> copy() {
    std::lock_guard lock(mutex);
    return list;
  }
};

// A player on held clocks whose device sink is a fake, with a test profile
// allowed onto the shared camera.
struct PlayerFixture : ::testing::Test {
  Events events;
  std::shared_ptr<SinkLog> sink_log = std::make_shared<SinkLog>();
  std::shared_ptr<FakeComposer::Log> composer_log = std::make_shared<FakeComposer::Log>();
  std::shared_ptr<player::setup::CameraCtl> ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  PlayerShared shared;
  FakeSinkOptions sink_options;
  // These flags are set on the player's threads and read by the test, so they are atomic.
  std::atomic<bool> clip_open_ended{false};
  std::atomic<bool> pool_ended{false};

  PlayerFixture() {
    shared.ctl = ctl;
    // Each loop gets its own clock, so the pool loop's 20 ms sleeps do not act on the clock that
    // times the pushes.
    shared.compose_clock = test_support::HeldClock::moving();
    shared.pool_clock = test_support::HeldClock::moving();
  }

  LaunchDeps deps() {
    // Starts from the standard parts; whatever is not assigned below keeps its standard form.
    LaunchDeps d = LaunchDeps::standard();
    // This pair passes the shared camera rule. With any other switch value the profile would run
    // without a sink, as a later test shows.
    d.profile = "test";
    d.profile_vcam = "1";
    d.open_device_sink = [this]() -> std::expected<SinkPtr, std::string> {
      // The options are copied when the sink is opened, so a test must set them before it starts
      // the player.
      FakeSinkOptions o = sink_options;
      // The sink reads the compose loop's clock, so the push times it logs can be compared exactly
      // with the frame step.
      o.clock = shared.compose_clock;
      return std::make_unique<FakeSink>(sink_log, o);
    };
    d.make_composer = [this](const PlayerShared& s) { return std::make_unique<FakeComposer>(composer_log, s.overlay); };
    d.open_clips = [this](CmdChannel& in, CmdChannel& out) {
      // Returns once there is nothing more to pass on, so the flag after it shows that the
      // clip-open body reached its end.
      pass_commands(in, out);
      clip_open_ended.store(true);
    };
    d.pool_loop = [this](const PoolRun& run) {
      while (!run.stop.stop_requested()) run.clock->sleep_for(20ms, {});
      pool_ended.store(true);
    };
    return d;
  }
};

TEST_F(PlayerFixture, RunsItsLoopAtThirtyFramesASecondAndShutsDownCleanly) {
  {
    // With no camera and no clip the loop would be idle and push nothing; this overlay of four
    // opaque white pixels gives it something to show.
    std::lock_guard lock(shared.overlay->mutex);
    shared.overlay->seq = 1;
    shared.overlay->rgba.assign(16, 255);
  }
  auto player = start_with(events.hooks(), shared, deps());
  EXPECT_TRUE(ctl->sink_open.load());
  ASSERT_TRUE(eventually([&] { return sink_log->push_count() >= 12; }));
  player->shutdown();

  // Read straight after shutdown without eventually: shutdown must already have waited for these
  // threads.
  EXPECT_TRUE(clip_open_ended.load());
  EXPECT_TRUE(pool_ended.load());
  EXPECT_TRUE(sink_log->dropped.load());  // the compose thread ended and dropped its sinks
  std::lock_guard lock(sink_log->mutex);
  // Starts at 2, so the gap between the first two pushes is left out. With 12 pushes that leaves
  // ten gaps, each of which must be exactly one step.
  for (std::size_t i = 2; i < sink_log->pushes.size(); ++i)
    EXPECT_EQ(sink_log->pushes[i] - sink_log->pushes[i - 1], static_cast<std::uint64_t>(kStep));
}

// The names come from the listing the player was launched with, without the
// studio's own camera; a failed listing passes its text on.
TEST_F(PlayerFixture, CameraNamesAreTheLaunchListingWithoutTheStudiosOwnCamera) {
  std::mutex mutex;  // the webcam watcher's thread lists too
  // Out of alphabetical order and with Side Cam twice, so the result shows that order and
  // duplicates are kept and only the studio's own camera is dropped.
  std::expected<Webcams, std::string> listed =
      Webcams{{"b", "Side Cam"}, {"own", "Zarnell Zovuzo"}, {"a", "Desk Cam"}, {"c", "Side Cam"}};
  auto d = deps();
  // Returns a copy made under the lock, so the test can replace the listing while the watcher's
  // thread reads it.
  d.device_watch.list_webcams = [&] {
    std::lock_guard lock(mutex);
    return listed;
  };
  auto player = start_with(events.hooks(), shared, d);
  EXPECT_EQ(camera_names(*player), (std::vector<std::string>{"Side Cam", "Desk Cam", "Side Cam"}));
  {
    std::lock_guard lock(mutex);
    // Changed while the player runs: the next call must give the new failure, so the names cannot
    // come from a stored earlier listing.
    listed = std::unexpected(std::string("no access to /dev/video0"));
  }
  EXPECT_EQ(camera_names(*player), std::unexpected(std::string("no access to /dev/video0")));
  player->shutdown();

  const Player never_launched(Hooks{}, PlayerShared{}, Player::Launcher{});
  EXPECT_EQ(camera_names(never_launched), std::unexpected(std::string(kNoListing)));
}

TEST_F(PlayerFixture, ACameraFrameComesOutComposedByTheStudioComposer) {
  auto d = deps();
  d.make_composer = LaunchDeps::standard().make_composer;
  d.pool_loop = [](const PoolRun& run) {
    auto camera = std::make_shared<LatestCamera>();
    camera->active.store(true);
    // Published before it has a picture; the pool and this thread share the object, so the frame
    // stored later reaches the loop.
    run.pool->publish({{std::nullopt, camera}});
    vcam_core::DecodedFrame frame;
    // The picture has the size of the output frame, so the middle pixel can be compared without
    // any scaling.
    frame.width = 1080;
    frame.height = 1920;
    frame.data.resize(std::size_t{1080} * 1920 * 4);
    for (std::size_t i = 0; i < frame.data.size(); i += 4) {
      frame.data[i] = 40;
      frame.data[i + 1] = 80;
      frame.data[i + 2] = 160;
      frame.data[i + 3] = 255;
    }
    camera->store(std::move(frame), true);  // one picture, then repeats of its frame
    while (!run.stop.stop_requested()) run.clock->sleep_for(20ms, {});
  };
  auto player = start_with(events.hooks(), shared, d);
  ASSERT_TRUE(eventually([&] { return sink_log->push_count() >= 3; }));
  player->shutdown();
  std::lock_guard lock(sink_log->mutex);
  ASSERT_EQ(sink_log->last_frame.size(), std::size_t{1080} * 1920 * 4);
  EXPECT_EQ(sink_log->formats.back(), vcam_core::PixelFormat::Bgra);
  // The default look shows the camera as it is: exactly on the processor, to
  // the NV12 read-back's rounding where a Vulkan driver composes on the GPU.
  const std::size_t middle = (std::size_t{960} * 1080 + 540) * 4;
  // The pixel at row 960, column 540 starts at byte (960 * 1080 + 540) * 4 = 4149360, followed by
  // its blue, green and red values.
  EXPECT_NEAR(sink_log->last_frame[middle + 0], 40, 3);
  EXPECT_NEAR(sink_log->last_frame[middle + 1], 80, 3);
  EXPECT_NEAR(sink_log->last_frame[middle + 2], 160, 3);
}

TEST_F(PlayerFixture, SeventeenCommandsFitWhileTheLoopTakesNoneAndTheEighteenthIsRefused) {
  // Declared before the player, so these outlive the threads whose callback refers to them.
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, released = false;
  sink_options.on_paced = [&] {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    // Holds the loop inside its sink, where it takes no commands. Once released is true, later
    // calls pass straight through.
    cv.wait(lock, [&] { return released; });
  };
  auto player = start_with(events.hooks(), shared, deps());
  {
    std::unique_lock lock(m);
    // Sending starts only when the loop is known to be held; otherwise it could still take a
    // command and the count would be off by one.
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return entered; }));
  }
  // The clip-open thread moves commands on in its own time: retry until each fits.
  for (int i = 0; i < 17; ++i)
    ASSERT_TRUE(eventually([&] { return player->send(Stop{}).has_value(); })) << i;
  // Sent once, with no retry: the loop is held, so no room can appear. The 17 commands wait on
  // both sides of the clip-open thread, so a change of channel capacity changes the count expected
  // here.
  auto refused = player->send(Stop{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), api::ApiError::local("play_failed", "player busy, try again"));

  {
    // Must come before shutdown, which waits for the compose thread; with that thread still held,
    // shutdown would not return.
    std::lock_guard lock(m);
    released = true;
    sink_options.on_paced = nullptr;
  }
  cv.notify_all();
  player->shutdown();
  EXPECT_TRUE(clip_open_ended.load());
}

TEST_F(PlayerFixture, ShutdownReturnsOnlyOnceTheVisionThreadsHaveEnded) {
  auto player = start_with(events.hooks(), shared, deps());
  // A vision thread let go by the compose thread, still inside its body.
  std::mutex mutex;
  std::condition_variable changed;
  bool shutting = false, released = false;
  std::atomic<bool> ended{false};
  // The fixture's shared parts and the player's refer to the same thread keeper, so shutdown has
  // to wait for this body too.
  ASSERT_TRUE(shared.vision_threads->spawn("held body", [&] {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return released; });
    ended.store(true);
  }));
  // The main thread will be busy inside shutdown, so another thread has to let the body go;
  // without it both would wait for ever.
  std::thread releaser([&] {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return shutting; });
    released = true;
    changed.notify_all();
  });
  {
    // Set just before shutdown, so the body cannot have ended any earlier than this.
    std::lock_guard lock(mutex);
    shutting = true;
    changed.notify_all();
  }
  player->shutdown();
  EXPECT_TRUE(ended.load());
  releaser.join();
}

TEST_F(PlayerFixture, AfterShutdownCommandsFailAndNothingLaunchesAgain) {
  int launches = 0;
  auto d = deps();
  // Built directly, not through start_with, so that the test can count how often the launcher
  // runs.
  Player player(events.hooks(), shared, [&](Player& p) {
    ++launches;
    return launch(p, d);
  });
  EXPECT_TRUE(player.stop_clip());  // never launched: nothing to stop, nothing launched
  EXPECT_EQ(launches, 0);
  EXPECT_TRUE(player.open());
  EXPECT_EQ(launches, 1);
  player.shutdown();
  player.shutdown();  // a second shutdown finds nothing to do

  const auto stopped = api::ApiError::local("play_failed", "player stopped");
  EXPECT_EQ(player.send(Stop{}).error(), stopped);
  EXPECT_EQ(player.stop_clip().error(), stopped);
  // Refused without calling the launcher, so the count below stays at 1.
  EXPECT_FALSE(player.open());
  EXPECT_EQ(launches, 1);
}

TEST_F(PlayerFixture, StateChangesAndCameraStatusesBecomeEvents) {
  std::vector<PlayerState> heard;
  std::mutex heard_mutex;
  Hooks hooks = events.hooks();
  hooks.on_state = [&](const PlayerState& s) {
    std::lock_guard lock(heard_mutex);
    heard.push_back(s);
  };
  auto player = start_with(hooks, shared, deps());
  // The fixture's clip-open step only passes commands on, so the clip reaches the loop still
  // unopened and turns into an error state.
  ASSERT_TRUE(player->send(Play{.path = "/clips/a.mp4", .media = Unopened{"/clips/a.mp4"}, .looping = false}));
  // Waits for the state event before the camera status is set, which fixes the order of the two
  // events checked below.
  ASSERT_TRUE(eventually([&] { return !events.copy().empty(); }));
  ctl->set_status(player::setup::CameraStatus{player::setup::CameraStatus::State::Live, ""});
  player->shutdown();

  const auto list = events.copy();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].first, "player://state");
  EXPECT_EQ(list[0].second,
            R"({"playing":false,"path":null,"error":"/clips/a.mp4 was not opened","plays":0})");
  EXPECT_EQ(list[1].first, "setup://camera");
  EXPECT_EQ(list[1].second, R"({"state":"live"})");
  EXPECT_EQ(player->state().error, "/clips/a.mp4 was not opened");
  std::lock_guard lock(heard_mutex);
  // Only the player state reaches on_state; the camera status is emitted as an event alone.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], player->state());
}

TEST_F(PlayerFixture, ACameraDeviceThatComesUpAfterTheStudioIsOpenedWhileNothingIsShown) {
  auto d = deps();
  auto device_up = std::make_shared<std::atomic<bool>>(false);
  // The capture copies the fixture's opener before the assignment replaces it, so opens() reaches
  // the fake sink and does not call this function again.
  d.open_device_sink = [this, device_up, opens = d.open_device_sink]() -> std::expected<SinkPtr, std::string> {
    if (!device_up->load()) return std::unexpected(std::string("no camera device"));
    return opens();
  };
  test_support::LogLines logged;
  auto player = start_with(events.hooks(), shared, d);
  // Taken as soon as start_with returns, so the first attempt to open the sink is made, and its
  // failure logged, during the start.
  EXPECT_EQ(logged.take(), "camera sink not open yet: no camera device\n");
  EXPECT_FALSE(ctl->sink_open.load());
  device_up->store(true);
  // No camera and no clip: the loop is idle and pushes nothing, yet the sink opens.
  EXPECT_TRUE(eventually([&] { return ctl->sink_open.load(); }));
  player->shutdown();
  EXPECT_EQ(sink_log->push_count(), 0u);
}

TEST_F(PlayerFixture, ATestProfileWithoutTheExactSwitchRunsWithoutASink) {
  auto d = deps();
  // A trailing blank is enough to miss the exact switch; the value is compared as it stands, not
  // trimmed.
  d.profile_vcam = "1 ";
  test_support::LogLines logged;
  auto player = start_with(events.hooks(), shared, d);
  const std::string err = logged.take();
  EXPECT_EQ(err, "camera sink not open yet: This test profile does not play on the shared Zarnell Zovuzo camera\n");
  EXPECT_FALSE(ctl->sink_open.load());
  player->shutdown();
  EXPECT_EQ(sink_log->push_count(), 0u);
}

TEST_F(PlayerFixture, AClipFilePlayedFromAPageComesOverTheCameraFadesInAndOutAndTheStateFollows) {
  test_support::TempDir data;
  const auto clips = data / "clips";
  std::filesystem::create_directories(clips);
  // The clip must lie in the clips folder under the data folder, or play_from would refuse its
  // path.
  std::filesystem::copy_file(test_support::test_data() / "colour-2.5s.mp4", clips / "job-1.mp4");

  auto d = deps();
  const LaunchDeps standard = LaunchDeps::standard();
  d.open_clips = standard.open_clips;  // the FFmpeg decoder
  d.make_clips = standard.make_clips;
  // An active camera with a small picture stays on for the whole test, so there is something to
  // show once the clip has ended and is fading out.
  d.pool_loop = [](const PoolRun& run) {
    auto camera = std::make_shared<LatestCamera>();
    camera->active.store(true);
    run.pool->publish({{std::nullopt, camera}});
    vcam_core::DecodedFrame frame;
    frame.width = 2;
    frame.height = 2;
    frame.data.assign(16, 200);
    camera->store(std::move(frame), true);
    while (!run.stop.stop_requested()) run.clock->sleep_for(20ms, {});
  };
  test_support::LogLines logged;
  auto player = start_with(events.hooks(), shared, d);
  const std::string path = (clips / "job-1.mp4").string();
  ASSERT_TRUE(play_from(false, [&]() -> std::expected<std::filesystem::path, std::string> { return data.path(); },
                        *player, path, false));
  // The first event reports the clip playing, the second that it has ended.
  ASSERT_TRUE(eventually([&] { return events.copy().size() >= 2; }));
  // The fade-out runs over the camera after the end.
  ASSERT_TRUE(eventually([&] {
    // Each entry pairs a colour byte with the clip's alpha; below 40 of 255 the fade-out is nearly
    // done, so shutdown does not cut it short.
    const auto c = composer_log->clip_copy();
    return !c.empty() && c.back().second < 40;
  }));
  player->shutdown();
  const std::string err = logged.take();
  EXPECT_NE(err.find("clip opened in "), std::string::npos);

  const auto list = events.copy();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], std::pair(std::string("player://state"),
                               R"({"playing":true,"path":")" + path + R"(","error":null,"plays":1})"));
  EXPECT_EQ(list[1], std::pair(std::string("player://state"),
                               std::string(R"({"playing":false,"path":null,"error":null,"plays":0})")));

  // 25 frames of the clip's colour (blue first) fading in, then the last one fading out.
  const auto composed = composer_log->clip_copy();
  ASSERT_GE(composed.size(), 25u);
  // The fade-in starts as the loop takes the Play, a moment before the first frame is composed.
  EXPECT_LT(composed.front().second, 128);
  // Using >= carries the search over the flat stretch to its last frame. For alphas 100, 255, 255,
  // 200, 90 it stops at index 2, and what follows must fall strictly: 200, then 90.
  std::size_t peak = 0;
  while (peak + 1 < composed.size() && composed[peak + 1].second >= composed[peak].second) ++peak;
  EXPECT_EQ(composed[peak].second, 255);
  for (std::size_t i = peak + 1; i < composed.size(); ++i) EXPECT_LT(composed[i].second, composed[i - 1].second);
  // 0xC0 is 192, so 188 to 196 passes, which leaves room for the loss in video coding. The
  // camera's byte of 200 lies outside, so its picture cannot pass for the clip's.
  for (const auto& [byte, alpha] : composed) EXPECT_NEAR(byte, 0xC0, 4);
}

TEST(PlayerStart, TheStudiosPlayerStartsWithoutACameraDeviceAndShutsDownPromptly) {
  Events events;
  test_support::LogLines logged;
  auto player = start(events.hooks());
  const std::string err = logged.take();
  // Only the start of the line is checked, since the reason after it depends on the machine.
  EXPECT_NE(err.find("camera sink not open yet: "), std::string::npos);
  EXPECT_FALSE(player->shared().ctl->sink_open.load());
  ASSERT_NE(player->shared().ctl, nullptr);
  EXPECT_TRUE(player->stop_clip());
  const auto before = std::chrono::steady_clock::now();
  player->shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  EXPECT_EQ(player->send(Stop{}).error().message, "player stopped");
}

TEST(SharedCamera, OnlyTheSingleCharacterOneLetsATestProfileOn) {
  struct Case {
    std::optional<std::string> profile, vcam;
    bool may;
  };
  // Without a profile the switch does not matter, not even "0". With one, "1" alone passes, while
  // "1 ", "true" and a missing value are refused.
  for (const Case& c : {Case{std::nullopt, std::nullopt, true}, Case{std::nullopt, "0", true},
                        Case{"test", "1", true}, Case{"test", "1 ", false}, Case{"test", "true", false},
                        Case{"test", std::nullopt, false}}) {
    EXPECT_EQ(may_use_shared_camera(c.profile, c.vcam), c.may) << c.profile.value_or("-") << c.vcam.value_or("-");
  }
}

TEST(PlayerState, WritesItsFourKeysInOrderWithNullsAndEscapes) {
  EXPECT_EQ(PlayerState{}.to_json(), R"({"playing":false,"path":null,"error":null,"plays":0})");
  // The path holds backslashes, quotes and a newline, each of which must come out as a
  // two-character escape. The expected text is a raw string, so it shows the escapes just as they
  // are written.
  const PlayerState s{.playing = true, .path = "C:\\clips\\\"a\".mp4\n", .error = std::nullopt, .plays = 42};
  EXPECT_EQ(s.to_json(), R"({"playing":true,"path":"C:\\clips\\\"a\".mp4\n","error":null,"plays":42})");
}

}  // namespace
}  // namespace player_engine
