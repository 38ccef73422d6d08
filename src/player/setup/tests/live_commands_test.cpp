#include "player/setup/live_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "json/write.hpp"
#include "player/setup/settings_file.hpp"
#include "test_support/temp_dir.hpp"

namespace player::setup {
namespace {

class LiveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ctl_.change(true, {}, [&](Settings& s) {
      s.sources.front().name = "Desk";
      b_ = *sources::add(s.sources, std::string("cam-b"), std::nullopt);
      for (auto& source : s.sources)
        if (source.id == b_) source.name = std::string(90, 'n');
      scene_ = *sources::add_scene(s, "intro", "Intro");
      return true;
    }));
    a_ = ctl_.settings().sources.front().id;
    links_.send_scene = [this](const std::string& name) { sent_.push_back(name); };
    links_.scene_name = [](std::string_view id) {
      return id == "intro" ? std::optional<std::string>("Intro scene") : std::nullopt;
    };
  }

  test_support::TempDir temp_;
  CameraCtl ctl_{temp_ / "setup.json"};
  std::string a_, b_, scene_;
  LiveLinks links_;
  std::vector<std::string> sent_;
  std::vector<std::string> events_;
  Emit emit_ = [this](std::string_view event, const json::Value& payload) {
    events_.push_back(std::string(event) + " " + json::to_text(payload));
  };
};

TEST_F(LiveCommands, SwitchingBackAndForthRemembersThePreviousSource) {
  auto live = switch_live(ctl_, emit_, links_, b_);
  ASSERT_TRUE(live);
  EXPECT_EQ(json::to_text(to_value(*live)), R"({"live":")" + b_ + R"(","requested":")" + b_ + R"("})");
  EXPECT_EQ(ctl_.settings().prev_live, a_);
  EXPECT_EQ(ctl_.settings().camera, "cam-b") << "the live source's camera took effect";
  ASSERT_TRUE(switch_live(ctl_, emit_, links_, a_));
  EXPECT_EQ(ctl_.settings().prev_live, b_);
  EXPECT_EQ(load(temp_ / "setup.json").live, a_);
  EXPECT_EQ(events_.size(), 2u);
  EXPECT_EQ(sent_, (std::vector<std::string>{std::string(90, 'n'), "Desk"}))
      << "the show link keeps its own first 80 characters";
}

TEST_F(LiveCommands, TheLiveSourceAgainStillCountsAsASwitch) {
  ASSERT_TRUE(switch_live(ctl_, emit_, links_, b_));
  const auto rev = ctl_.rev(), look_rev = ctl_.look_rev();
  ASSERT_TRUE(switch_live(ctl_, emit_, links_, b_));
  EXPECT_EQ(ctl_.settings().prev_live, a_) << "unchanged";
  EXPECT_EQ(ctl_.rev(), rev + 1);
  EXPECT_EQ(ctl_.look_rev(), look_rev + 1);
  EXPECT_EQ(events_.size(), 2u);
}

TEST_F(LiveCommands, AnUnknownIdChangesNothing) {
  const auto before = ctl_.settings();
  auto live = switch_live(ctl_, emit_, links_, "gone");
  ASSERT_FALSE(live);
  EXPECT_EQ(live.error().code, "unknown_source");
  EXPECT_EQ(ctl_.settings(), before);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(sent_.empty());
}

TEST_F(LiveCommands, ScenesGoOnAirUnderTheirNameOrAsCamera) {
  ASSERT_TRUE(switch_live(ctl_, emit_, links_, scene_));
  links_.scene_name = [](std::string_view) { return std::optional<std::string>(); };
  ASSERT_TRUE(switch_live(ctl_, emit_, links_, scene_));
  EXPECT_EQ(sent_, (std::vector<std::string>{"Intro scene", "camera"}));
}

TEST_F(LiveCommands, AFailedSaveKeepsTheSwitchButTellsNobody) {
  std::ofstream(temp_ / "blocker") << "x";
  CameraCtl ctl(temp_ / "blocker" / "setup.json");
  const std::string only = ctl.settings().sources.front().id;
  auto live = switch_live(ctl, emit_, links_, only);
  ASSERT_FALSE(live);
  EXPECT_EQ(live.error().code, "setup_failed");
  EXPECT_EQ(ctl.settings().live, only);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(sent_.empty());
}

TEST_F(LiveCommands, ViewedIdsLongerThan64BytesCountAsNone) {
  source_viewing(ctl_, std::string(64, 'v'));
  EXPECT_EQ(ctl_.viewing(), std::string(64, 'v'));
  const auto rev = ctl_.rev();
  source_viewing(ctl_, std::string(64, 'v'));
  EXPECT_EQ(ctl_.rev(), rev) << "the same id changes nothing";
  source_viewing(ctl_, std::string(65, 'v'));
  EXPECT_EQ(ctl_.viewing(), std::nullopt);
}

TEST(ThumbsBody, Layout) {
  EXPECT_TRUE(thumbs_body(std::nullopt).empty());
  const auto empty = thumbs_body(Tiles{7, {}});
  EXPECT_EQ(empty, (std::vector<std::uint8_t>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const auto body = thumbs_body(Tiles{0x0102, {{"ab", {9, 9}}, {"c", {5}}}});
  EXPECT_EQ(body, (std::vector<std::uint8_t>{2, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 'a', 'b', 9, 9, 1, 'c', 5}));
}

}  // namespace
}  // namespace player::setup
