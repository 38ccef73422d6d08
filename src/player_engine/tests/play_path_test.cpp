/*
 * Follows a clip path from a page's request to a Play command in the player's channel, on a real
 * temporary folder. The path and folder checks are tested alone first; a second fixture then adds
 * a Player to the same folder, so the play calls run on top of those checks. Its launcher starts
 * no threads and hands the player a channel the test owns, so queued commands stay there until the
 * test reads them. Refusals show up twice, as return values and as recorded events. A test must
 * call make_player before it uses the player, because SetUp prepares only the folder.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <fstream>

#include "fakes.hpp"
#include "player_engine/clips/clip_path.hpp"
#include "player_engine/clips/play.hpp"
#include "test_support/temp_dir.hpp"

namespace player_engine {
namespace {

namespace fs = std::filesystem;

// Shared by the path table and the refusal table, so validate_clip_path and play_from are held to
// the same text.
const std::string kOutside = "clip must be a downloaded file in the clips folder";

// The stream is a temporary, so the file is written and closed before the next statement. The text
// is no video, which is enough here because clips are queued unopened.
void touch(const fs::path& path) { std::ofstream(path) << "clip"; }

// A data folder whose clips folder holds a.mp4, sub/b.mp4 and a fifo, with
// links leading in and out, and a clip beside it (outside).
struct ClipsFolder : ::testing::Test {
  // Must stay above clips, whose initialiser reads it: members are initialised in the order they
  // are declared.
  test_support::TempDir temp;
  fs::path clips = temp / "clips";
  void SetUp() override {
    fs::create_directories(clips / "sub");
    // Begins with the same letters as the clips folder, so a check that compared plain text
    // prefixes would accept clips2/c.mp4.
    fs::create_directories(temp / "clips2");
    touch(clips / "a.mp4");
    touch(clips / "sub" / "b.mp4");
    touch(temp / "outside.mp4");
    touch(temp / "clips2" / "c.mp4");
    // A fifo exists and has the right ending but is no regular file; opening one to read can block
    // until a writer comes. If it cannot be made, the fatal assertion here keeps the test body
    // from running.
    ASSERT_EQ(::mkfifo((clips / "pipe.mp4").c_str(), 0600), 0);
    fs::create_symlink(temp / "outside.mp4", clips / "out-link.mp4");
    fs::create_symlink(clips / "a.mp4", temp / "in-link.mp4");
    // Points at the parent folder, so clips/up/outside.mp4 reads as a path inside clips but
    // resolves to outside.mp4 beside it.
    fs::create_symlink(temp.path(), clips / "up");
  }
};

TEST_F(ClipsFolder, ClipPathsAreJudgedOnTheirCanonicalForm) {
  struct Case {
    std::string path;
    std::optional<fs::path> accepted;  // else the failure text
    std::string failure{};
  };
  // The expected value is made canonical too, because the temporary folder's own path may run
  // through a link; the plain joined path could then differ from the result.
  const fs::path a = fs::canonical(clips / "a.mp4");
  const std::vector<Case> cases = {
      {(clips / "a.mp4").string(), a},
      {(clips / "sub" / ".." / "a.mp4").string(), a},             // ".." that stays inside
      {(temp / "in-link.mp4").string(), a},                       // a link from outside that resolves inside
      {(clips / "sub" / "b.mp4").string(), fs::canonical(clips / "sub" / "b.mp4")},
      {(clips / ".." / "outside.mp4").string(), std::nullopt, kOutside},  // ".." leading out
      {(clips / "out-link.mp4").string(), std::nullopt, kOutside},        // a link leading out
      {(clips / "up" / "outside.mp4").string(), std::nullopt, kOutside},  // a folder link leading out
      {(temp / "clips2" / "c.mp4").string(), std::nullopt, kOutside},     // a longer name is not inside
      {clips.string(), std::nullopt, kOutside},                           // the folder itself
      {(clips / "sub").string(), std::nullopt, kOutside},                 // a folder inside
      {(clips / "pipe.mp4").string(), std::nullopt, kOutside},            // not a regular file
      {(clips / "missing.mp4").string(), std::nullopt, "clip not found"},
      {"", std::nullopt, "clip not found"},
  };
  for (const Case& c : cases) {
    const auto got = validate_clip_path(clips, c.path);
    if (c.accepted) {
      // The error is streamed only when the assertion fails, which is the only case where got
      // holds one.
      ASSERT_TRUE(got.has_value()) << c.path << ": " << got.error();
      EXPECT_EQ(*got, *c.accepted) << c.path;
    } else {
      ASSERT_FALSE(got.has_value()) << c.path;
      EXPECT_EQ(got.error(), c.failure) << c.path;
    }
  }
  // The clip itself exists, so this shows that a missing folder has its own text and is not
  // reported as a missing clip.
  EXPECT_EQ(validate_clip_path(temp / "gone", (clips / "a.mp4").string()).error(), "clips folder is missing");
}

TEST(ClipsDir, IsMadeWhenMissingAndReportsResolverAndFileSystemErrors) {
  test_support::TempDir temp;
  // Neither data nor clips below it exists yet, so both levels have to be created.
  const auto made = clips_dir([&]() -> std::expected<fs::path, std::string> { return temp / "data"; });
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(*made, temp / "data" / "clips");
  EXPECT_TRUE(fs::is_directory(*made));

  // The resolver's own text must come through unchanged as the message, under the code
  // play_failed.
  const auto unresolved = clips_dir([]() -> std::expected<fs::path, std::string> {
    return std::unexpected(std::string("no home folder"));
  });
  EXPECT_EQ(unresolved.error(), api::ApiError::local("play_failed", "no home folder"));

  // A regular file stands where the data folder should be, so no folder can be made below it. The
  // system's wording varies, so the message is only required to be non-empty.
  touch(temp / "file");
  const auto blocked = clips_dir([&]() -> std::expected<fs::path, std::string> { return temp / "file"; });
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error().code, "play_failed");
  EXPECT_FALSE(blocked.error().message.empty());
}

// A player whose launcher only hands out a channel the test reads.
struct PlayPath : ClipsFolder {
  // The player holds the same object through its shared parts, so a test changes the sink flag or
  // the settings here and the player sees it.
  std::shared_ptr<player::setup::CameraCtl> ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  std::shared_ptr<CmdChannel> commands = std::make_shared<CmdChannel>(kCommandCapacity);
  std::vector<std::pair<std::string, std::string>> events;
  int launches = 0;
  std::unique_ptr<Player> player;

  // Replaces any earlier player, so a table can build one for each row. The ctl, the channel, the
  // events and the launch count belong to the fixture and carry over between rows.
  void make_player(std::optional<std::string> profile, std::optional<std::string> vcam = std::nullopt) {
    PlayerShared shared;
    shared.ctl = ctl;
    shared.profile = std::move(profile);
    shared.profile_vcam = std::move(vcam);
    Hooks hooks{.emit = [this](std::string_view name, const std::string& payload) {
      events.emplace_back(std::string(name), payload);
    }};
    player = std::make_unique<Player>(std::move(hooks), std::move(shared), [this](Player&) {
      ++launches;
      return commands;
    });
  }
  // Names the data folder, not the clips folder, which is looked for below it.
  DataDir data_dir() const {
    return [this]() -> std::expected<fs::path, std::string> { return temp.path(); };
  }
};

TEST_F(PlayPath, ATestProfileKeepsOffTheSharedCameraUnlessARuleLetsItPlay) {
  struct Case {
    const char* name;
    std::optional<std::string> profile, vcam;
    bool output;
    player::setup::Mode mode;
    bool preview;
    // The two rows with output off and the preview shown differ only in this flag: false is
    // allowed, true is refused.
    bool needs_camera;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"no profile", std::nullopt, std::nullopt, true, player::setup::Mode::Camera, false, true, true},
      {"profile", "test", std::nullopt, true, player::setup::Mode::Camera, false, false, false},
      {"exact switch", "test", "1", true, player::setup::Mode::Camera, false, true, true},
      {"switch with a blank", "test", "1 ", true, player::setup::Mode::Camera, false, false, false},
      {"layer mode", "test", std::nullopt, true, player::setup::Mode::Layer, false, true, true},
      {"output off, preview shown", "test", std::nullopt, false, player::setup::Mode::Camera, true, false, true},
      {"... but the camera is needed", "test", std::nullopt, false, player::setup::Mode::Camera, true, true, false},
      {"output off, no preview", "test", std::nullopt, false, player::setup::Mode::Camera, false, false, false},
  };
  for (const Case& c : cases) {
    make_player(c.profile, c.vcam);
    // Each row writes output, mode and preview, since ctl is shared by all rows and would
    // otherwise keep the values of the row before.
    ctl->update([&](player::setup::CameraSetup& s) {
      s.settings.output = c.output;
      s.settings.mode = c.mode;
    });
    ctl->preview_shown.store(c.preview);
    const auto allowed = may_play(c.needs_camera, *player);
    EXPECT_EQ(allowed.has_value(), c.allowed) << c.name;
    if (!c.allowed) {
      EXPECT_EQ(allowed.error(), api::ApiError::local("profile_camera",
                                                      "This test profile does not play on the shared Zarnell Zovuzo camera"))
          << c.name;
    }
  }
}

TEST_F(PlayPath, AValidClipIsQueuedByItsCanonicalPathWithTheCallersName) {
  make_player(std::nullopt);
  const std::string named = (clips / "sub" / ".." / "a.mp4").string();
  ASSERT_TRUE(play_from(false, data_dir(), *player, named, true));
  const std::optional<Cmd> cmd = commands->try_recv();
  ASSERT_TRUE(cmd.has_value());
  const Play& play = std::get<Play>(*cmd);
  EXPECT_EQ(play.path, named);
  // The file to open is the canonical clips/a.mp4, while play.path keeps the caller's
  // clips/sub/../a.mp4.
  EXPECT_EQ(std::get<Unopened>(play.media).path, fs::canonical(clips / "a.mp4").string());
  EXPECT_TRUE(play.looping);
  EXPECT_TRUE(events.empty());
}

TEST_F(PlayPath, EachRefusalIsAnsweredAndEmittedAndNothingIsQueued) {
  struct Case {
    const char* name;
    std::optional<std::string> profile;
    bool needs_camera;
    bool sink_open;
    std::string path;
    api::ApiError error;
  };
  const std::string a = (clips / "a.mp4").string();
  const std::vector<Case> cases = {
      {"outside", std::nullopt, false, true, (temp / "outside.mp4").string(),
       api::ApiError::local("play_failed", kOutside)},
      {"missing", std::nullopt, false, true, (clips / "none.mp4").string(),
       api::ApiError::local("play_failed", "clip not found")},
      {"profile", "test", false, true, a,
       api::ApiError::local("profile_camera", "This test profile does not play on the shared Zarnell Zovuzo camera")},
      {"camera off", std::nullopt, true, false, a,
       api::ApiError::local("camera_off", "Turn on the Zarnell Zovuzo camera to play videos into LIVE Zovuzo")},
  };
  for (const Case& c : cases) {
    // Events outlive the player of the previous row, and the count below expects exactly one from
    // this row.
    events.clear();
    make_player(c.profile);
    // Only the last row combines a needed camera with a closed sink; the other rows keep the sink
    // open so that their own reason is the one reported.
    ctl->sink_open.store(c.sink_open);
    const auto played = play_from(c.needs_camera, data_dir(), *player, c.path, false);
    ASSERT_FALSE(played.has_value()) << c.name;
    EXPECT_EQ(played.error(), c.error) << c.name;
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(events[0], std::pair(std::string("player://error"), c.error.to_json())) << c.name;
    EXPECT_FALSE(commands->try_recv().has_value()) << c.name;
  }
}

TEST_F(PlayPath, TheCameraIsTakenOnlyWhenNeededAndAfterShutdownThePlayerIsStopped) {
  make_player(std::nullopt);
  // Without an open sink the second start_play, which needs the camera, would be refused as
  // camera_off.
  ctl->sink_open.store(true);
  ASSERT_TRUE(start_play(false, *player, clips, (clips / "a.mp4").string(), false));
  ASSERT_TRUE(start_play(true, *player, clips, (clips / "a.mp4").string(), false));
  // The first play launched the player and the second reused its channel.
  EXPECT_EQ(launches, 1);
  player->shutdown();
  // The sink flag is still true here, so the refusal comes from the shutdown and not from the
  // camera being off.
  EXPECT_EQ(take_camera(true, *player).error(), api::ApiError::local("play_failed", "player stopped"));
  EXPECT_EQ(start_play(false, *player, clips, (clips / "a.mp4").string(), false).error(),
            api::ApiError::local("play_failed", "player stopped"));
}

}  // namespace
}  // namespace player_engine
