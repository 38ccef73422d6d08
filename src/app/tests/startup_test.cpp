// Start-up and exit on a headless application: the order in which state is
// registered and modules start, what set-up leaves registered, and the exit
// teardown's order and log lines.
#include "app/startup.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/library.hpp"
#include "mixer/commands.hpp"
#include "pipelines/pipelines.hpp"
#include "player_engine/player.hpp"
#include "powers/board.hpp"
#include "profile/profile.hpp"
#include "remote/remote.hpp"
#include "rim/rim.hpp"
#include "showmode/showmode.hpp"
#include "stage/stage.hpp"
#include "livekeys/neighbours.hpp"
#include "stagelink/sink.hpp"
#include "stagerules/stagerules.hpp"
#include "streamdeck/service.hpp"
#include "support_state/tee.hpp"
#include "tls/setup.hpp"
#include "triggers/triggers.hpp"
#include "windows/windows.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

// Fixture that builds a headless application on a data folder of its own and records the names
// that registration and set-up report. A test puts files into data_dir() first if set-up is to
// find them, then calls build(), which leaves the application built and set up but its event loop
// not yet run. TearDown runs that loop to its end unless the test already did and said so in
// `ran`.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes that run side by side out of each
    // other's folders.
    root = fs::path(::testing::TempDir()) / ("startup-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by a killed run that had the same process id would otherwise bring its files
    // into this start.
    fs::remove_all(root);
    fs::create_directories(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    // The ring has to be in place before build(), since tests read back lines that are logged
    // during set-up.
    support_state::install_ring();
  }
  void TearDown() override {
    // `app` is still null when a test skipped before build(), and then there is no loop to run.
    if (app && !ran) {
      // Work that modules posted to the main thread runs before the
      // application goes, as it would in the program.
      app->run_on_main([running = app.get()] { running->exit(0); });
      // In `app::on_run_event` the name before `::` is looked up among namespaces and types, so it
      // means the namespace and not the member `app`.
      app->run([](shell::App& running, const shell::RunEvent& event) { app::on_run_event(running, event); });
    }
    // The application goes before its folder does, so whatever it still does while being destroyed
    // finds the folder in place.
    app.reset();
    fs::remove_all(root);
  }

  // The application's folder is the configured identifier under XDG_DATA_HOME, which SetUp points
  // at `root`.
  fs::path data_dir() const { return root / "studio-test"; }

  // Goes through the same two steps as the program, register_state and then setup, with a callback
  // on each that notes the names in the order they come. Set-up has run by the time this returns,
  // so `started` can be checked without running the loop.
  void build() {
    shell::Builder builder;
    app::register_state(builder, [&](std::string_view name) { registered.emplace_back(name); });
    builder.setup([&](shell::App& running) {
      return app::setup(running, [&](std::string_view name) { started.emplace_back(name); });
    });
    shell::Config config;
    // data_dir() repeats this identifier; the two have to change together.
    config.identifier = "studio-test";
    config.version = "0.1.0";
    auto built = builder.build_headless(std::move(config));
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
  }

  fs::path root;
  // Null until build() succeeds, and owned here so that TearDown decides when it is destroyed.
  std::unique_ptr<shell::App> app;
  bool ran = false;  // the event loop has run to its end
  std::vector<std::string> registered;
  std::vector<std::string> started;
};

TEST_F(StartupTest, StateIsRegisteredAndModulesStartInTheirFixedOrder) {
  build();
  // Whole lists are compared, so a new, missing or moved module fails here and its place in the
  // order has to be settled on purpose.
  EXPECT_EQ(registered, (std::vector<std::string>{"studio", "powers-board", "remote", "live-setup", "mixer",
                                                  "triggers", "stage-rules"}));
  // Without a profile the asset scope is left as it is.
  EXPECT_EQ(started, (std::vector<std::string>{
                         "data-folder", "admin-cache", "power-links", "player", "show-mode", "podcast-voice", "phone-lanes", "stage",
                         "hands-switch", "now-playing", "live-keys", "hands-hook", "stage-link", "gift-images", "gift-powers",
                         "stage-output-hook", "overlay", "stream-deck", "windows", "rim", "power-keys", "jobs-watch", "support-state",
                         "support-watch", "remote-support", "mixer", "camera-extension"}));

  const auto studio = app->try_state<library::Zovuzo>();
  // Asserted rather than expected, because the next check dereferences it.
  ASSERT_TRUE(studio);
  EXPECT_EQ(studio->api.base(), addresses::kApiOrigin);  // the one web API client
  EXPECT_TRUE(app->try_state<powers::board::State>());
  EXPECT_TRUE(app->try_state<remote::Remote>());
  EXPECT_TRUE(app->try_state<tls::Setup>());
  EXPECT_TRUE(app->try_state<mixer::commands::Mixer>());
  EXPECT_TRUE(app->try_state<triggers::Triggers>());
  EXPECT_TRUE(app->try_state<player_engine::Player>());
  EXPECT_TRUE(app->try_state<stage::Stage>());
  EXPECT_TRUE(app->try_state<streamdeck::DeckService>());
  EXPECT_TRUE(app->try_state<windows::Windows>());
  EXPECT_TRUE(app->try_state<rim::Rim>());
  const auto live = app->try_state<stagerules::Live>();
  ASSERT_TRUE(live);
  // The cast gives null for another kind of sink, so this checks which sink the rules were given
  // and not merely that one is set.
  EXPECT_TRUE(std::dynamic_pointer_cast<stagelink::StageLinkSink>(live->sink()));
  // The live keys' cues go through the show link, which is off until an account signs in.
  const auto cues = app->try_state<livekeys::CueLink>();
  ASSERT_TRUE(cues);
  EXPECT_EQ(cues->send_cue_seq("strobe", std::nullopt, show_link::msg::At::Now, "deck"),
            std::unexpected(std::string("Stage not connected")));
  const auto& hands = *app->try_state<stage::Stage>()->hands();
  EXPECT_TRUE(stagerules::hands_hook_installed(hands));
  EXPECT_FALSE(stagerules::hands(hands));  // no stored rule asks for hands
}

TEST_F(StartupTest, SetUpEmptiesTheAdminCacheAndRestoresTheShowMode) {
  // The nested folder shows that the cache is removed with its subfolders, while keep.mp4 beside
  // it shows that the removal stops at `admin`.
  fs::create_directories(data_dir() / "clips" / "admin" / "deep");
  fs::permissions(data_dir(), fs::perms::owner_all);  // the studio keeps its folder private
  std::ofstream(data_dir() / "clips" / "admin" / "deep" / "a.mp4") << "x";
  std::ofstream(data_dir() / "clips" / "keep.mp4") << "x";
  // Battle is chosen because an unreadable or absent file gives Solo: a start that ignored this
  // file would fail the last check.
  std::ofstream(data_dir() / "show-mode.json") << R"({"mode": "battle"})";
  build();
  EXPECT_FALSE(fs::exists(data_dir() / "clips" / "admin"));
  EXPECT_TRUE(fs::exists(data_dir() / "clips" / "keep.mp4"));
  EXPECT_EQ(showmode::current(*showmode::current_of(*app)), showmode::Mode::Battle);
}

TEST_F(StartupTest, TheUsersOwnOpenDataFolderIsMadePrivateAndTheStudioStarts) {
  fs::create_directories(data_dir());
  // Set explicitly, since the mode create_directories gives depends on the umask of whoever runs
  // the test.
  fs::permissions(data_dir(), fs::perms(0755));
  // Lines logged before this point, by SetUp or an earlier test in the same process, are kept out
  // of the count below.
  const std::size_t before = support_state::ring_snapshot().size();
  build();
  // The mask drops the bits outside perms::all; what is left must be exactly 0700, so 0755 has
  // lost read and search for group and others.
  EXPECT_EQ(fs::status(data_dir()).permissions() & fs::perms::all, fs::perms::owner_all);
  const auto ring = support_state::ring_snapshot();
  const auto made_private = std::count_if(ring.begin() + static_cast<std::ptrdiff_t>(before), ring.end(),
                                          [](const std::string& line) { return line.starts_with("folder made private"); });
  EXPECT_EQ(made_private, 1);
  // The log names the mode the folder had before the change, in octal, not the one it was given.
  EXPECT_NE(std::ranges::find(ring, "folder made private path=" + data_dir().string() + " mode=0755"), ring.end());
}

// Saves killed half-way leave temporaries that nobody else removes.
TEST_F(StartupTest, TemporariesOfKilledSavesAreRemovedAtStart) {
  fs::create_directories(data_dir());
  fs::permissions(data_dir(), fs::perms::owner_all);
  // The names follow one pattern: a dot, the name of the file being saved, `.tmp-` and sixteen hex
  // digits. Two different saved files show that the removal is not tied to one of them.
  const std::vector<fs::path> stale = {data_dir() / ".setup.json.tmp-0123456789abcdef",
                                       data_dir() / ".windows.json.tmp-fedcba9876543210"};
  // The temporary stream closes at the end of the statement, so the cut-off text is on disk before
  // build() runs.
  for (const auto& file : stale) std::ofstream(file) << "{\"half\":";
  build();
  for (const auto& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
}

// Posters, clips and scene media are shown by the pages from their folders
// on every start, with or without a profile.
TEST_F(StartupTest, PagesReadFilesDirectlyInsideTheClipsAndSceneMediaFolders) {
  // The start comes before the files are written, so the scope has to admit files that appear
  // later, as new clips do.
  build();
  const fs::path clips = data_dir() / "clips";
  const fs::path media = data_dir() / "scenes" / "media";
  for (const fs::path& folder : {clips / "admin", clips / "sub", media / "sub"}) fs::create_directories(folder);
  // Allowed are files directly in clips, clips/admin and scenes/media. One folder further down is
  // refused, as clips/sub/c.mp4 shows, and so is the data folder itself, where setup.json lies.
  const std::vector<std::pair<fs::path, bool>> cases = {
      {clips / "v1.still.webp", true}, {clips / "admin" / "b.mp4", true}, {media / "back.png", true},
      {clips / "sub" / "c.mp4", false}, {media / "sub" / "d.png", false}, {data_dir() / "setup.json", false}};
  for (const auto& [file, allowed] : cases) {
    // Each file really exists before it is resolved, so a refusal comes from the scope and not
    // from a missing file.
    std::ofstream(file) << "x";
    EXPECT_EQ(app->asset_scope().resolve(file).has_value(), allowed) << file;
  }
}

// Run by the ctest entry app_startup_profile, which sets ZNQ_STUDIO_PROFILE.
TEST_F(StartupTest, AProfileLetsPagesReadFilesDirectlyInsideTheClipsFolders) {
  // The skip returns before build(), which leaves `app` null for TearDown.
  if (!profile::profile()) GTEST_SKIP() << "needs ZNQ_STUDIO_PROFILE";
  build();
  // This step is reported only with a profile; the order test above expects a list without it.
  EXPECT_NE(std::ranges::find(started, "asset-scope"), started.end());
  const fs::path clips = data_dir() / "clips";
  fs::create_directories(clips / "admin");
  fs::create_directories(clips / "sub");
  for (const fs::path& file : {clips / "a.mp4", clips / "admin" / "b.mp4", clips / "sub" / "c.mp4"})
    std::ofstream(file) << "x";
  EXPECT_TRUE(app->asset_scope().resolve(clips / "a.mp4"));
  EXPECT_TRUE(app->asset_scope().resolve(clips / "admin" / "b.mp4"));
  EXPECT_FALSE(app->asset_scope().resolve(clips / "sub" / "c.mp4"));
}

// The exit and pipeline lines of the diagnostic log since `from`, as its
// support ring keeps them (the player's own lines are left out).
std::vector<std::string> lines_after(std::size_t from) {
  auto ring = support_state::ring_snapshot();
  std::vector<std::string> lines;
  // `from` is cut to the ring's size, as an iterator past the end would be undefined; a ring that
  // is now shorter gives no lines.
  for (auto at = ring.begin() + static_cast<std::ptrdiff_t>(std::min(from, ring.size())); at != ring.end(); ++at)
    if (at->starts_with("exit") || at->starts_with("pipeline")) lines.push_back(*at);
  return lines;
}

// Cuts a line after its ` ms=` so that timings compare equal: "pipeline stopped ms=12" becomes
// "pipeline stopped ms=". A line without a timing comes back unchanged.
std::string without_ms(std::string line) {
  if (auto at = line.find(" ms="); at != std::string::npos) line.resize(at + 4);
  return line;
}

TEST_F(StartupTest, ExitTearsDownInOrder) {
  build();
  std::vector<std::string> torn_down;
  // Taken after build(), so the pipeline lines of the start, if there are any, do not count as
  // exit lines.
  const std::size_t before = support_state::ring_snapshot().size();
  // Posted before the loop starts; run() then picks it up and returns once the exit has been
  // handled.
  app->run_on_main([&] { app->exit(0); });
  app->run([&](shell::App& running, const shell::RunEvent& event) {
    // The optional third argument is told the name of each teardown step, as the callbacks in
    // build() are for the start.
    app::on_run_event(running, event, [&](std::string_view step) { torn_down.emplace_back(step); });
  });
  // Keeps TearDown from running the finished loop a second time.
  ran = true;

  EXPECT_EQ(torn_down, (std::vector<std::string>{"practice-show", "stream-deck", "layout", "remote-support", "live-setup", "rim", "pipelines",
                                               "overlay", "show", "stage-link", "podcast-voice", "phone-frames", "phone-lanes", "mixer"}));
  std::vector<std::string> lines;
  for (auto& line : lines_after(before)) lines.push_back(without_ms(line));
  // The request comes first with its code, then the exit path, then the three pipeline lines, and
  // the closing line last, after the whole teardown.
  EXPECT_EQ(lines, (std::vector<std::string>{"exit-requested code=Some(0)", "exit path=event-loop mem unavailable",
                                             "pipeline stop begin", "pipeline player stopped ms=",
                                             "pipeline stopped ms=", "exit teardown done"}));
  EXPECT_TRUE(app->state<streamdeck::DeckService>().stopping());
  EXPECT_TRUE(fs::exists(data_dir() / "windows.json"));
  {
    auto layout = app->try_state<windows::Windows>();
    // The layout's state is read under its own mutex, and the block releases it before the
    // pipelines are stopped again below.
    std::lock_guard lock(layout->mutex);
    EXPECT_TRUE(layout->inner.quitting);
  }

  // The pipelines may be stopped again (the main window's close, the updater).
  const std::size_t again = support_state::ring_snapshot().size();
  pipelines::stop(*app);
  // The three lines are begin, player stopped and stopped: a repeated stop goes through the same
  // steps and returns instead of hanging.
  EXPECT_EQ(lines_after(again).size(), 3u);
}

TEST_F(StartupTest, ExitRequestWithoutACodeLogsNone) {
  build();
  const std::size_t before = support_state::ring_snapshot().size();
  // The event is handed over directly, without a loop. Its code is unset, which is logged as None,
  // where exit(0) above gives Some(0). `ran` stays false, so TearDown still runs the loop.
  app::on_run_event(*app, shell::run_event::ExitRequested{});
  EXPECT_EQ(lines_after(before), (std::vector<std::string>{"exit-requested code=None"}));
  // A second start with no main window does nothing visible.
  app::on_second_start(*app, shell::Handover{});
}

// read_saved gives Solo for whatever it cannot use: an unknown word, a mode that is not a string,
// text that is not JSON, and JSON that is not an object.
TEST(ShowModeFile, SavedModesAndWhatFallsBackToSolo) {
  const fs::path file = fs::path(::testing::TempDir()) / ("show-mode-" + std::to_string(::getpid()) + ".json");
  struct Case {
    const char* text;
    showmode::Mode mode;
  };
  const Case cases[] = {
      {R"({"mode":"battle"})", showmode::Mode::Battle}, {R"({"mode":"podcast"})", showmode::Mode::Podcast},
      {R"({"mode":"solo"})", showmode::Mode::Solo},     {R"({"mode":"party"})", showmode::Mode::Solo},
      {R"({"mode":3})", showmode::Mode::Solo},          {"not json", showmode::Mode::Solo},
      {"[]", showmode::Mode::Solo},
  };
  for (const Case& c : cases) {
    // Truncation keeps the tail of a longer previous case out of this one, and the stream closes
    // at the end of the statement, before the file is read.
    std::ofstream(file, std::ios::trunc) << c.text;
    EXPECT_EQ(showmode::read_saved(file), c.mode) << c.text;
  }
  fs::remove(file);
  // A missing file, as on a first start, gives Solo too.
  EXPECT_EQ(showmode::read_saved(file), showmode::Mode::Solo);
}

// hands_wanted needs one rule that is both enabled and triggered by hands; the cases take away one
// condition at a time, beginning with no rules at all.
TEST(HandsSwitch, OnOnlyForAnEnabledHandsRule) {
  using stagerules::Rule;
  const auto rule = [](bool on, stagerules::When when) { return Rule{.id = "r", .on = on, .when = when}; };
  EXPECT_FALSE(stagerules::hands_wanted({}));
  // The hands rule stands second, so a check that looked at the first rule alone would fail.
  const std::vector<Rule> enabled = {rule(true, stagerules::when::Gift{}), rule(true, stagerules::when::Hands{})};
  EXPECT_TRUE(stagerules::hands_wanted(enabled));
  const std::vector<Rule> disabled = {rule(false, stagerules::when::Hands{})};
  EXPECT_FALSE(stagerules::hands_wanted(disabled));
  const std::vector<Rule> other = {rule(true, stagerules::when::Gift{})};
  EXPECT_FALSE(stagerules::hands_wanted(other));
}

}  // namespace
}  // namespace app
