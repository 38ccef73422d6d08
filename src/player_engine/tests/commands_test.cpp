/*
 * Checks the command functions behind the player by calling them on a real Player and looking at
 * what reaches its command channel, its event hook and its clip preview. No compose loop runs: the
 * launcher returns the fixture's own channel, so a test takes a queued command off it, or answers
 * it, where the loop would. State that the loop would write is set by hand. Tests that expect a
 * command need the player open and not yet shut down, since after shutdown commands are refused.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "token_store/testing/test_stores.hpp"
#include "api/signed_out.hpp"
#include "base/base64.hpp"
#include "json/write.hpp"
#include "fake_decoder.hpp"
#include "fakes.hpp"
#include "player_engine/commands.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/held_clock.hpp"

namespace player_engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A player on a held compose clock whose launcher hands out a channel the
// test reads in place of the pipeline, with a clips folder in a temporary
// data folder.
struct Commands : ::testing::Test {
  // Declared first because the clips path is built from it, and members are initialised in order
  // of declaration.
  test_support::TempDir data;
  fs::path clips = data / "clips";
  std::shared_ptr<player::setup::CameraCtl> ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  std::shared_ptr<CmdChannel> commands = std::make_shared<CmdChannel>(kCommandCapacity);
  std::vector<std::pair<std::string, std::string>> events;
  // Its hook and launcher use the events and the channel through the fixture, so it stands after
  // them and is destroyed before them.
  std::unique_ptr<Player> player;
  library::Zovuzo studio{api::Api("https://api.zarnell.app"), std::make_shared<token_store::testing::MemoryStore>()};

  void SetUp() override {
    fs::create_directories(clips);
    // The text is not a video. That is enough here, because the tests only queue the path or open
    // it through the fake decoder below.
    std::ofstream(clips / "job-1.mp4") << "clip";
    PlayerShared shared;
    shared.ctl = ctl;
    shared.compose_clock = test_support::HeldClock::moving(base::Clock::Instant{} + 50s);
    shared.clip_preview = std::make_shared<clip_preview::ClipPreview>(
        [](const fs::path&) -> std::expected<DecoderPtr, std::string> {
          // The path is ignored and every clip has a single picture, so a preview that has drawn
          // it has nothing newer to show.
          return DecoderPtr(std::make_shared<testing::FakeDecoder>(testing::every(400'000, 1)));
        });
    Hooks hooks{.emit = [this](std::string_view name, const std::string& payload) {
      events.emplace_back(std::string(name), payload);
    }};
    player = std::make_unique<Player>(std::move(hooks), std::move(shared), [this](Player&) { return commands; });
  }
  DataDir data_dir() const {
    return [this]() -> std::expected<fs::path, std::string> { return data.path(); };
  }
  const std::shared_ptr<base::Clock>& clock() const { return player->shared().compose_clock; }
  // The command as a task, on a runtime of its own that also stands in for the blocking pool.
  std::expected<std::string, api::ApiError> play_ready(library::Zovuzo& with, const std::string& id) {
    boost::asio::io_context context;
    auto played = boost::asio::co_spawn(
        context, clip_play_ready(data_dir(), context.get_executor(), *player, with, id, false), boost::asio::use_future);
    // Runs on the calling thread until the coroutine and the work it posted are done, so the
    // future is ready when it is read.
    context.run();
    return played.get();
  }
};

TEST_F(Commands, PlayQueuesTheClipAndStateAndPreviewReadWhatTheLoopWrote) {
  ASSERT_TRUE(player_play(data_dir(), *player, (clips / "job-1.mp4").string(), true));
  EXPECT_TRUE(std::holds_alternative<Play>(*commands->try_recv()));
  ASSERT_TRUE(player_stop(*player));
  EXPECT_TRUE(std::holds_alternative<Stop>(*commands->try_recv()));

  // Still the initial state although a Play and a Stop were queued: the test took both, and no
  // loop acted on them.
  EXPECT_EQ(json::to_text(player_state(*player)), R"({"playing":false,"path":null,"error":null,"plays":0})");
  EXPECT_FALSE(player_preview(*player));
  player->shared().preview_text->set("abc=");
  EXPECT_EQ(player_preview(*player), "abc=");

  player->shutdown();
  EXPECT_EQ(player_stop(*player).error(), api::ApiError::local("play_failed", "player stopped"));
}

TEST_F(Commands, SoundReportsGoOnlyToARunningPipelineWithTheReportTime) {
  player_sound(*player, 1, 1500);  // never launches
  EXPECT_EQ(commands->size(), 0u);
  ASSERT_TRUE(player->open());
  player_sound(*player, 3, 1500);
  const std::optional<Cmd> cmd = commands->try_recv();
  ASSERT_TRUE(cmd);
  const Sound& sound = std::get<Sound>(*cmd);
  EXPECT_EQ(sound.play, 3u);
  EXPECT_EQ(sound.position, 1500ms);
  // Exact equality works because the compose clock is held and does not run on with real time.
  EXPECT_EQ(sound.reported_at, clock()->now());

  // The channel was emptied above, so ten reports fill it only while kCommandCapacity is at most
  // ten; a larger capacity needs more rounds here.
  for (int i = 0; i < 10; ++i) player_sound(*player, 3, 0);  // a full channel loses reports quietly
  EXPECT_EQ(commands->size(), kCommandCapacity);
  player->shutdown();
  // After shutdown a report has no result to check; the call only has to return.
  player_sound(*player, 3, 0);
}

TEST_F(Commands, ACameraShotIsTheLoopsPictureInBase64OrAShotFailure) {
  struct Case {
    const char* name;
    std::optional<ShotResult> answer;  // nothing: the loop never answers
    std::expected<std::string, api::ApiError> result;
  };
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xD9, 0x00};
  const std::vector<Case> cases = {
      {"picture", ShotResult(jpeg), base::base64_encode(jpeg)},
      {"error", ShotResult(std::unexpected(std::string("no camera picture"))),
       std::unexpected(api::ApiError::local("shot_failed", "no camera picture"))},
      {"silence", std::nullopt, std::unexpected(api::ApiError::local("shot_failed", "camera did not answer"))},
  };
  for (const Case& c : cases) {
    // camera_shot blocks the test's thread while it waits for the reply, so the answer has to come
    // from another one. In the silent case the command is taken and dropped, which leaves the 100
    // ms wait to run out.
    std::thread loop([&] {
      const std::optional<Cmd> cmd = commands->recv();
      if (c.answer) (void)std::get<Shot>(*cmd).reply->try_send(*c.answer);
    });
    EXPECT_EQ(camera_shot(*player, 100ms), c.result) << c.name;
    // The thread refers to this round's case, so it must end before the next round begins.
    loop.join();
  }
  // Pins the encoding itself, as the table's expected value comes from the same encoder. Five
  // bytes make one group of three (FF D8 FF, "/9j/") and two left over (D9 00, "2QA="), hence one
  // padding sign.
  EXPECT_EQ(base::base64_encode(jpeg), "/9j/2QA=");
  player->shutdown();
  EXPECT_EQ(camera_shot(*player, 100ms).error(), api::ApiError::local("play_failed", "player stopped"));
}

TEST_F(Commands, AReadyClipIsPlayedFromTheCacheByItsIdAndBadIdsAreNotFound) {
  const auto played = play_ready(studio, "job-1");
  ASSERT_TRUE(played) << played.error().message;
  EXPECT_EQ(*played, (clips / "job-1.mp4").string());
  EXPECT_EQ(std::get<Play>(*commands->try_recv()).path, *played);
  EXPECT_TRUE(events.empty());

  struct Case {
    std::string id;
    api::ApiError error;
  };
  const api::ApiError not_found = api::ApiError::local("not_found", "Video not found.");
  const std::vector<Case> cases = {
      {"a/b", not_found},
      {"..", not_found},
      {"", not_found},
      {std::string(65, 'a'), not_found},
      {"job-2", api::signed_out()},  // not cached
  };
  for (const Case& c : cases) {
    events.clear();
    EXPECT_EQ(play_ready(studio, c.id).error(), c.error) << c.id;
    // Each failure is both returned and emitted, exactly once and with the same error; the list is
    // cleared every round so that a second event would show.
    EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"player://error", c.error.to_json()}})) << c.id;
  }
  EXPECT_FALSE(fs::exists(clips / "job-2.mp4"));
  // The one Play from the cached clip was taken above, so anything here would come from a failed
  // id.
  EXPECT_FALSE(commands->try_recv());

  // A keychain that cannot be read is the answer for a clip not cached; a
  // cached clip still plays.
  library::Zovuzo no_keychain{api::Api("https://api.zarnell.app"), std::make_shared<token_store::testing::FailingStore>()};
  EXPECT_EQ(play_ready(no_keychain, "job-2").error(), token_store::keychain_error());
  EXPECT_TRUE(play_ready(no_keychain, "job-1"));
}

TEST_F(Commands, TheClipPreviewPlaysOnlyClipsOfTheClipsFolderAndAFailureLeavesItRunning) {
  EXPECT_TRUE(clip_preview_frame(*player, 0).empty());
  ASSERT_TRUE(clip_preview_play(data_dir(), *player, (clips / "job-1.mp4").string()));
  std::vector<std::uint8_t> wire;
  // The picture is drawn in the background, so it is polled for: up to 5000 tries of at least 1
  // ms, about five seconds or more before the size check fails.
  for (int i = 0; i < 5000 && wire.empty(); ++i) {
    wire = clip_preview_frame(*player, 0);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(wire.size(), clip_preview::kWireBytes);

  // The file exists, so the refusal comes from where it lies and not from a missing file.
  std::ofstream(data / "outside.mp4") << "clip";
  EXPECT_EQ(clip_preview_play(data_dir(), *player, (data / "outside.mp4").string()).error(),
            api::ApiError::local("preview_failed", "clip must be a downloaded file in the clips folder"));
  EXPECT_EQ(clip_preview_frame(*player, 0), wire);  // the running preview is left as it was
  EXPECT_TRUE(events.empty());                      // previews emit no player error

  clip_preview_stop(*player);
  EXPECT_TRUE(clip_preview_frame(*player, 0).empty());
}

}  // namespace
}  // namespace player_engine
