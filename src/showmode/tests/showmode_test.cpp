// The show mode: the saved record, the state the page sees, setting the mode
// (saving, switching, the output and the counter), the scenes put on a
// running player's camera, and the podcast shots laid out once each.
#include "showmode/showmode.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/files.hpp"
#include "json/json.hpp"
#include "player_engine/player.hpp"
#include "scenes/store.hpp"
#include "shell/app.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace showmode {
namespace {

namespace fs = std::filesystem;

TEST(Saved, ReadingFallsBackToSolo) {
  test_support::TempDir dir;
  struct Case {
    std::string text;
    Mode mode;
  };
  // Extra keys are skipped, but an unknown mode, a repeated key, an array or a missing "mode"
  // refuses the whole record. The repeated key holds battle and podcast and still gives solo, so
  // neither value is picked.
  for (const Case& c : {Case{R"({"mode":"podcast"})", Mode::Podcast}, Case{R"({"mode":"battle","x":1})", Mode::Battle},
                        Case{R"({"mode":"party"})", Mode::Solo}, Case{R"({"mode":"battle","mode":"podcast"})", Mode::Solo},
                        Case{R"(["podcast"])", Mode::Solo}, Case{"{}", Mode::Solo}, Case{"not json", Mode::Solo}}) {
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read; truncating drops the previous case.
    std::ofstream(dir.path() / "show-mode.json", std::ios::trunc) << c.text;
    EXPECT_EQ(read_saved(dir.path() / "show-mode.json"), c.mode) << c.text;
  }
  EXPECT_EQ(read_saved(dir.path() / "missing.json"), Mode::Solo);
}

TEST(State, SwitchesFollowTheMode) {
  // Comparing the whole text also fixes the order of the keys.
  EXPECT_EQ(json::write(state_of(Mode::Podcast)),
            R"({"mode":"podcast","switches":{"alerts":false,"powers":false,"director":false}})");
  EXPECT_EQ(json::write(state_of(Mode::Solo)),
            R"({"mode":"solo","switches":{"alerts":true,"powers":true,"director":true}})");
}

// A headless app with its data in a temporary folder and a hook that counts its calls. `dir` is
// declared before `app`, so the folder outlives the app.
class ShowModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the app is built, so that its data folder resolves inside the temporary one.
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    shell::Config config;
    config.identifier = "zz-show-mode";
    auto built = shell::Builder().build_headless(config);
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
    on_mode_change(*current_of(*app), [this](shell::App&) { ++syncs; });
    set_current(*current_of(*app), Mode::Solo);
  }
  void TearDown() override {
    // The hook captures this fixture, so it is taken out before the fixture goes away.
    on_mode_change(*current_of(*app), nullptr);
    set_current(*current_of(*app), Mode::Solo);
    app.reset();
  }

  // A player that runs, over an in-memory camera control.
  std::shared_ptr<player::setup::CameraCtl> run_player() {
    auto ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
    player_engine::PlayerShared shared;
    shared.ctl = ctl;
    // Handing the player to the app is what makes it count as running. It shares the control
    // returned here, so a test sees what setting the mode does to it.
    app->manage(std::make_shared<player_engine::Player>(player_engine::Hooks{}, shared, player_engine::Player::Launcher{}));
    return ctl;
  }
  // The name of the live source's scene.
  static std::string live_label(player::setup::CameraCtl& ctl) {
    // Gives an empty text when no source is live.
    for (const auto& source : ctl.deck_sources())
      if (source.live) return source.label;
    return "";
  }

  test_support::TempDir dir;
  std::unique_ptr<shell::App> app;
  int syncs = 0;
  test_support::LogLines log;
};

// With no player the scene and the revision are skipped, but the mode is still saved, stored and
// passed to the hook once.
TEST_F(ShowModeTest, SettingSavesStoresAndSyncsWithoutAPlayer) {
  auto state = show_mode_set(*app, Mode::Podcast);
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state->mode, Mode::Podcast);
  EXPECT_EQ(json::write(show_mode_get(*current_of(*app))), json::write(state_of(Mode::Podcast)));
  EXPECT_EQ(base::read_file(*path(*app)), R"({"mode":"podcast"})");
  EXPECT_EQ(read_saved(*path(*app)), Mode::Podcast) << "what a restart reads";
  EXPECT_EQ(syncs, 1);
}

TEST_F(ShowModeTest, AWriteFailureChangesNothing) {
  // A file cannot take the place of a non-empty folder, so the save fails.
  fs::create_directories(*path(*app) / "in-the-way");  // the file's name is a non-empty folder
  auto state = show_mode_set(*app, Mode::Battle);
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error(), "That did not save. Try again.");
  // Mode and hook are untouched because saving is the first step.
  EXPECT_EQ(current(*current_of(*app)), Mode::Solo);
  EXPECT_EQ(syncs, 0);
  EXPECT_NE(log.take().find("show mode not saved: "), std::string::npos);
}

TEST_F(ShowModeTest, ScenesFollowTheModeAndTheBattle) {
  const auto ctl = run_player();
  const std::uint64_t rev = ctl->rev();
  ASSERT_TRUE(show_mode_set(*app, Mode::Battle));
  EXPECT_GT(ctl->rev(), rev) << "a running player's camera control is told";
  EXPECT_EQ(live_label(*ctl), "Show") << "no battle runs yet";

  // The flag alone moves no scene; the `put_on` call after it does.
  current_of(*app)->in_battle.store(true);
  put_on(*app, Kind::Battle);
  EXPECT_EQ(live_label(*ctl), "Battle");
  current_of(*app)->in_battle.store(false);
  put_on(*app, Kind::Show);
  EXPECT_EQ(live_label(*ctl), "Show");

  ASSERT_TRUE(show_mode_set(*app, Mode::Podcast));
  EXPECT_EQ(live_label(*ctl), "Podcast");
  // Failed scenes are only logged, so an empty log shows that each one went through.
  EXPECT_EQ(log.take(), "");
}

TEST_F(ShowModeTest, AFullSceneStoreStillSetsTheMode) {
  const auto ctl = run_player();
  scenes::SceneList full;
  // Fifty scenes fill the store, which leaves no room for the preset's own scene.
  for (int i = 0; i < 50; ++i) full.push_back({"s" + std::to_string(i), "Scene " + std::to_string(i), {}, {}});
  ASSERT_TRUE(scenes::save_to(*scenes::file(*app), full));
  auto state = show_mode_set(*app, Mode::Solo);
  // The mode counts as set although its scene could not be shown; the failure appears only in the
  // log.
  ASSERT_TRUE(state) << state.error();
  EXPECT_NE(log.take().find("show mode scene failed: no room for the scene"), std::string::npos);
}

TEST_F(ShowModeTest, ShotsAreLaidOutOnceEachAndOnlyInPodcastMode) {
  run_player();
  ASSERT_TRUE(show_mode_set(*app, Mode::Podcast));
  const scenes::Shot shot = scenes::Speaker{"phone", {""}};
  // Read after the mode is set, because putting the podcast scene on the camera edits the scene
  // file too. From here the generation rises by one for each shot laid out.
  const std::uint64_t before = scenes::store_of(*app)->generation();
  on_shot(*app, shot);
  on_shot(*app, shot);
  EXPECT_EQ(scenes::store_of(*app)->generation(), before + 1) << "the same shot twice edits the file once";
  on_shot(*app, scenes::Grid{{"", "phone"}});
  EXPECT_EQ(scenes::store_of(*app)->generation(), before + 2);

  // Setting the mode it already has still clears the remembered shot, so the grid laid out last is
  // no longer taken for a repeat.
  ASSERT_TRUE(show_mode_set(*app, Mode::Podcast));
  const std::uint64_t after_set = scenes::store_of(*app)->generation();
  on_shot(*app, scenes::Grid{{"", "phone"}});
  EXPECT_EQ(scenes::store_of(*app)->generation(), after_set + 1) << "laid out again after the mode was set";

  ASSERT_TRUE(show_mode_set(*app, Mode::Solo));
  const std::uint64_t solo = scenes::store_of(*app)->generation();
  // Setting solo cleared the remembered shot as well, so only the mode check can stop this one.
  on_shot(*app, shot);
  EXPECT_EQ(scenes::store_of(*app)->generation(), solo) << "ignored outside podcast mode";
}

}  // namespace
}  // namespace showmode
