#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/files.hpp"
#include "player/setup/settings_file.hpp"
#include "player/setup/status.hpp"
#include "test_support/temp_dir.hpp"

namespace player::setup {
namespace {
namespace fs = std::filesystem;

class SetupFile : public ::testing::Test {
 protected:
  Settings load_text(const std::string& text) {
    std::ofstream(path()) << text;
    return load(path());
  }
  fs::path path() const { return dir_ / "setup.json"; }
  test_support::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

TEST_F(SetupFile, UnreadableFilesGiveTheDefaultsAndAreKept) {
  EXPECT_EQ(load(path()), Settings{}) << "no file";
  for (const char* text : {"", "  \n", "{} x", R"({"output":false,"output":true})", R"({"mode":"other"})",
                           R"({"sources":[{"camera_mode":{"w":1,"h":2}}]})", R"({"sources":[["s1",null,null,null,null,{},{},7]]})",
                           R"({"output":"yes"})"}) {
    EXPECT_EQ(load_text(text), Settings{}) << text;
    EXPECT_FALSE(fs::exists(path())) << "moved aside: " << text;
  }
  std::size_t kept = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) kept += entry.path().filename().string().starts_with("setup.json.bad-");
  EXPECT_GE(kept, 1u);
  EXPECT_LE(kept, 3u);
}

TEST_F(SetupFile, ReadsWhatItKnowsAndTakesDefaultsForTheRest) {
  const Settings read = load_text(R"({"output":false,"mode":"layer","unknown":[1],"prev_live":null,"camera":"cam-1"})");
  EXPECT_FALSE(read.output);
  EXPECT_EQ(read.mode, Mode::Layer);
  EXPECT_EQ(read.prev_live, std::nullopt);
  EXPECT_EQ(read.camera, "cam-1");
  EXPECT_EQ(read.transition, transition::Transition{});
  EXPECT_EQ(load_text("{}"), Settings{});
  EXPECT_EQ(load_text(R"([null,false])").output, false) << "array form, defaults after its end";
  EXPECT_TRUE(load_text(R"({"blur":[true]})").blur.on) << "the blur switch as the only element of an array";
  EXPECT_FALSE(load_text(R"({"blur":[]})").blur.on);
}

TEST_F(SetupFile, OldDefaultTransitionIsUpgradedUnlessChosen) {
  using transition::Kind;
  struct Case {
    const char* text;
    transition::Transition kept;
  };
  const Case cases[] = {
      {R"({"transition":{"kind":"cut","ms":500}})", {Kind::Fade, 400}},
      {R"({"transition":{"kind":"cut","ms":500},"transition_set":true})", {Kind::Cut, 500}},
      {R"({"transition":{"kind":"cut","ms":400}})", {Kind::Cut, 400}},
      {R"({"transition":{"kind":"fade","ms":500}})", {Kind::Fade, 500}},
  };
  for (const auto& c : cases) EXPECT_EQ(load_text(c.text).transition, c.kept) << c.text;
}

TEST_F(SetupFile, WritesPrettyInKeyOrderWithNullsAndWithoutNoPrevLive) {
  Settings settings;
  settings.camera = "";
  sources::Source source;
  source.id = "s1";
  source.camera = "cam";
  settings.sources.push_back(source);
  settings.live = "s1";
  const std::string text = settings_text(settings);
  EXPECT_TRUE(text.starts_with("{\n  \"camera\": null,\n  \"output\": true,\n  \"camera_name\": null,\n  \"mode\": \"camera\",\n"))
      << text;
  EXPECT_EQ(text.find("prev_live"), std::string::npos);
  EXPECT_NE(text.find("\"live\": \"s1\",\n  \"mic\": null,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"camera_mode\": null"), std::string::npos);
  settings.prev_live = "s2";
  EXPECT_NE(settings_text(settings).find("\"prev_live\": \"s2\""), std::string::npos);
}

TEST_F(SetupFile, SaveCreatesTheFolderAndReadsBack) {
  Settings settings;
  settings.mode = Mode::Layer;
  sources::Source source;
  source.id = "s1";
  source.name = "Desk";
  source.camera_mode = CameraMode{1280, 720, 30.0};
  settings.sources.push_back(source);
  const fs::path nested = dir_ / "a" / "b" / "setup.json";
  ASSERT_TRUE(save(nested, settings));
  EXPECT_EQ(load(nested), settings);
  EXPECT_NE(base::read_file(nested)->find("\"fps\": 30.0"), std::string::npos);
}

TEST(CameraStatus, JsonForms) {
  const auto text = [](const CameraStatus& s) { return json::to_text(s.to_value()); };
  EXPECT_EQ(text({}), R"({"state":"off"})");
  EXPECT_EQ(text({CameraStatus::State::NoSignal, {}}), R"({"state":"no_signal"})");
  EXPECT_EQ(text(CameraStatus::failed("")), R"({"state":"failed","message":""})");
  EXPECT_EQ(CameraStatus::failed("a"), CameraStatus::failed("a"));
  EXPECT_NE(CameraStatus::failed("a"), CameraStatus::failed("b"));
  EXPECT_EQ(fault_status(CameraFault::NoPicture), (CameraStatus{CameraStatus::State::NoSignal, {}}));
}

TEST(SetupError, IsTheCommandErrorSetupFailed) {
  EXPECT_EQ(local("disk full").to_json(), R"({"status":0,"code":"setup_failed","message":"disk full"})");
}

}  // namespace
}  // namespace player::setup
