#include "player/setup/camera_ctl.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "player/setup/settings_file.hpp"
#include "test_support/temp_dir.hpp"

namespace player::setup {
namespace {
namespace fs = std::filesystem;

class Ctl : public ::testing::Test {
 protected:
  fs::path file() const { return temp_ / "setup.json"; }
  void write(const std::string& text) { std::ofstream(file()) << text; }
  test_support::TempDir temp_;
};

TEST_F(Ctl, StartsWithTheOutputOnWhateverTheFileSays) {
  write(R"({"output":false,"sources":[{"id":"s1","camera":"cam"}],"live":"s1"})");
  CameraCtl ctl(file());
  EXPECT_TRUE(ctl.output());
  EXPECT_EQ(ctl.settings().camera, "cam") << "the live source took effect";
  EXPECT_FALSE(load(file()).output) << "nothing written at creation";
  EXPECT_EQ(ctl.rev(), 0u);
}

TEST_F(Ctl, RevisionsFollowTheKindOfChange) {
  CameraCtl ctl(file());
  struct Case {
    const char* what;
    std::function<void()> act;
    std::uint64_t rev, look_rev;
  };
  const Case cases[] = {
      {"output", [&] { (void)ctl.set_output(false); }, 1, 0},
      {"mode", [&] { (void)ctl.set_mode(Mode::Layer); }, 1, 0},
      {"blur", [&] { (void)ctl.set_blur(true); }, 0, 1},
      {"power focus", [&] { (void)ctl.set_power_focus(true); }, 0, 1},
      {"select", [&] { (void)ctl.select_for(std::nullopt, "cam", "Cam"); }, 1, 1},
      {"green", [&] { (void)ctl.toggle_green_for(std::nullopt); }, 0, 1},
      {"viewing new", [&] { ctl.set_viewing("s1"); }, 1, 0},
      {"viewing same", [&] { ctl.set_viewing("s1"); }, 0, 0},
      {"add scene", [&] { (void)ctl.add_scene("sc", "Scene"); }, 1, 1},
  };
  for (const auto& c : cases) {
    const auto rev = ctl.rev(), look_rev = ctl.look_rev();
    c.act();
    EXPECT_EQ(ctl.rev() - rev, c.rev) << c.what;
    EXPECT_EQ(ctl.look_rev() - look_rev, c.look_rev) << c.what;
  }
  EXPECT_EQ(load(file()).mode, Mode::Layer) << "every change is saved";
}

TEST_F(Ctl, EachChangePublishesANewSnapshotAndLeavesTheOldOneAsItWas) {
  CameraCtl ctl(std::nullopt);
  const std::shared_ptr<const CameraSetup> before = ctl.setup();
  ASSERT_TRUE(ctl.set_mode(Mode::Layer));
  const std::shared_ptr<const CameraSetup> after = ctl.setup();
  EXPECT_NE(after->generation(), before->generation());
  EXPECT_EQ(after->settings.mode, Mode::Layer);
  EXPECT_FALSE(after->wanted());
  EXPECT_EQ(before->settings.mode, Mode::Camera) << "a published snapshot never changes";
  EXPECT_TRUE(before->wanted());
  ASSERT_TRUE(after->live_source_id().has_value());  // a repaired list always has a source
}

TEST_F(Ctl, SelectKeepsTheCaptureModeOnlyForTheSameCamera) {
  write(R"({"sources":[{"id":"s1","camera":"a","camera_mode":{"w":640,"h":480,"fps":30.0}}]})");
  CameraCtl ctl(file());
  ASSERT_TRUE(ctl.select_for("s1", "a", "New name"));
  EXPECT_TRUE(ctl.settings().sources[0].camera_mode.has_value());
  EXPECT_EQ(ctl.settings().sources[0].camera_name, "New name");
  ASSERT_TRUE(ctl.select_for("s1", "b", std::nullopt));
  EXPECT_FALSE(ctl.settings().sources[0].camera_mode.has_value());
}

TEST_F(Ctl, UnknownSourcesChangeNothing) {
  CameraCtl ctl(file());
  auto toggled = ctl.toggle_follow_for("gone");
  ASSERT_FALSE(toggled);
  EXPECT_EQ(toggled.error().text, "That camera source is gone. Refresh the list.");
  EXPECT_EQ(ctl.look_rev(), 0u);
  EXPECT_EQ(ctl.switches_for("gone"), std::nullopt);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Ctl, WithoutAnIdTheFirstSourceStandsInForAMissingLive) {
  write(R"({"sources":[{"id":"s1"},{"id":"s2"}],"live":"s9"})");
  CameraCtl ctl(file());
  ASSERT_EQ(ctl.toggle_green_for(std::nullopt), true);
  EXPECT_TRUE(ctl.settings().sources[0].look.green.on);
  EXPECT_EQ(ctl.switches_for(std::nullopt), (std::pair{false, true}));
}

TEST_F(Ctl, StatusCallbackRunsOnlyForChanges) {
  CameraCtl ctl(std::nullopt);
  int calls = 0;
  ctl.on_status([&](const CameraStatus&) { ++calls; });
  ctl.set_status({});
  EXPECT_EQ(calls, 0) << "off is the initial status";
  ctl.set_status(CameraStatus::failed("a"));
  ctl.set_status(CameraStatus::failed("a"));
  ctl.set_status(CameraStatus::failed("b"));
  EXPECT_EQ(calls, 2);
}

TEST_F(Ctl, PowerClipMatchesItsNameOnly) {
  CameraCtl ctl(std::nullopt);
  ctl.set_power_clip(PowerClip{"boom.mp4", true, nullptr});
  EXPECT_EQ(ctl.setup()->power_clip_for("other.mp4"), nullptr);
  ASSERT_TRUE(ctl.setup()->power_clip_for("boom.mp4"));
  EXPECT_TRUE(ctl.setup()->power_clip_for("boom.mp4")->behind);
}

TEST_F(Ctl, ReloadKey) {
  CameraCtl ctl(file());
  ASSERT_TRUE(ctl.set_output(false));
  write("not json");
  EXPECT_EQ(ctl.reload_key("output"), true);
  EXPECT_TRUE(ctl.output()) << "an unreadable file gives the default";
  EXPECT_EQ(ctl.reload_key("look"), false);
  write(R"({"later":true})");
  EXPECT_EQ(ctl.reload_key("later"), true);
  EXPECT_TRUE(ctl.settings().later);
  EXPECT_TRUE(load(file()).later) << "saved again";
  EXPECT_EQ(CameraCtl(std::nullopt).reload_key("mode"), false);
}

TEST_F(Ctl, DeckSourcesLabels) {
  write(R"({"sources":[{"id":"s1","name":"Desk"},{"id":"s2","camera_name":"BRIO"},{"id":"s3"}],"live":""})");
  CameraCtl ctl(file());
  EXPECT_EQ(ctl.deck_sources(), (std::vector<DeckSource>{{"s1", "Desk", true}, {"s2", "BRIO", false},
                                                         {"s3", "Camera 3", false}}));
}

TEST_F(Ctl, ConcurrentWritersKeepEveryChangeAndCount) {
  CameraCtl ctl(file());
  constexpr int kEach = 6;
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) (void)ctl.toggle_green_for(std::nullopt);
    });
  for (auto& w : writers) w.join();
  EXPECT_EQ(ctl.look_rev(), 4u * kEach);
  EXPECT_FALSE(ctl.settings().sources[0].look.green.on) << "an even number of flips";
  EXPECT_EQ(load(file()), ctl.settings()) << "the file holds the last change whole";
}

TEST_F(Ctl, FailedSaveKeepsTheChangeInMemory) {
  fs::create_directory(file());  // a folder where the file should be
  CameraCtl ctl(file());
  auto saved = ctl.set_mode(Mode::Layer);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ctl.mode(), Mode::Layer);
  EXPECT_EQ(ctl.rev(), 1u);
}

}  // namespace
}  // namespace player::setup
