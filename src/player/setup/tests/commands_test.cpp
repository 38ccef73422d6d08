#include "player/setup/commands.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/write.hpp"

namespace player::setup {
namespace {

class FakeDevices : public Devices {
 public:
  std::expected<std::vector<CameraInfo>, std::string> webcams() override {
    ++listings;
    if (fail) return std::unexpected(std::string("no access"));
    return cameras;
  }
  void append_phones(std::vector<CameraInfo>& list, const std::optional<std::string>& current) override {
    if (phone_fresh || current == "phone") list.push_back({"phone", "Phone camera"});
  }
  std::expected<std::vector<Mic>, std::string> mics() override { return mic_list; }

  std::vector<CameraInfo> cameras;
  std::vector<Mic> mic_list;
  bool fail = false;
  bool phone_fresh = false;
  int listings = 0;
};

class SetupCommands : public ::testing::Test {
 protected:
  const json::Value& state_key(const std::string& key) {
    state_ = setup_state(ctl_, devices_);
    return *state_.if_object()->find(key);
  }
  std::string text(const json::Value& value) { return json::to_text(value); }

  CameraCtl ctl_{std::nullopt};
  FakeDevices devices_;
  std::vector<std::string> events_;
  Emit emit_ = [this](std::string_view event, const json::Value& payload) {
    events_.push_back(std::string(event) + " " + json::to_text(payload));
  };
  json::Value state_;
};

TEST_F(SetupCommands, StateWithNothingAttached) {
  EXPECT_EQ(text(state_key("camera")), "null");
  EXPECT_EQ(text(state_key("cameras")), "[]");
  EXPECT_EQ(text(state_key("camera_saved")), "false");
  EXPECT_EQ(text(state_key("blur_available")), "false");
  EXPECT_EQ(text(state_key("device")), "\"Zarnell Zovuzo\"");
  EXPECT_EQ(text(state_key("live")), text(state_key("requested")));
  EXPECT_EQ(text(state_key("status")), R"({"state":"off"})");
}

TEST_F(SetupCommands, StateResolvesTheLiveCamera) {
  devices_.cameras = {{"obs", "OBS Virtual Camera"}, {"own", "zarnell zovuzo "}, {"Brio-1", "BRIO"}};
  EXPECT_EQ(text(state_key("camera")), "\"Brio-1\"") << "the first real camera without a saved one";
  EXPECT_EQ(text(state_key("cameras")), R"([{"id":"obs","name":"OBS Virtual Camera"},{"id":"Brio-1","name":"BRIO"}])");
  ASSERT_TRUE(ctl_.select_for(std::nullopt, "brio-1", "BRIO"));
  EXPECT_EQ(text(state_key("camera")), "\"Brio-1\"") << "letter case is ignored";
  ASSERT_TRUE(ctl_.select_for(std::nullopt, "gone", std::nullopt));
  EXPECT_EQ(text(state_key("camera")), "\"gone\"");
  EXPECT_EQ(text(state_key("camera_saved")), "true");
  devices_.cameras = {{"obs", "OBS"}};
  ASSERT_TRUE(ctl_.select_for(std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(text(state_key("camera")), "null") << "only virtual cameras";
}

TEST_F(SetupCommands, StateTakesTheDefaultMicrophoneWhenNoneIsSaved) {
  devices_.mic_list = {{"m1", "Built-in", false}, {"m2", "USB Mic", true}};
  EXPECT_EQ(text(state_key("mic")), "\"m2\"");
  EXPECT_EQ(text(state_key("mic_name")), "\"USB Mic\"");
  EXPECT_EQ(text(state_key("mic_saved")), "false");
}

TEST_F(SetupCommands, StateSurvivesAFailingWebcamList) {
  devices_.fail = true;
  devices_.phone_fresh = true;
  EXPECT_EQ(text(state_key("cameras")), R"([{"id":"phone","name":"Phone camera"}])");
}

TEST_F(SetupCommands, AddNamesFromTheListAndRefusesUnknownWebcams) {
  devices_.cameras = {{"brio", "BRIO"}};
  EXPECT_EQ(setup_source_add(ctl_, devices_, emit_, "phone"), "s2");
  EXPECT_EQ(devices_.listings, 0) << "phone lanes need no webcam listing";
  EXPECT_EQ(ctl_.settings().sources[1].camera_name, "Phone camera");
  auto unknown = setup_source_add(ctl_, devices_, emit_, "usb-gone");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().to_json(),
            R"({"status":0,"code":"setup_failed","message":"that webcam is not connected"})");
  EXPECT_EQ(setup_source_add(ctl_, devices_, emit_, std::nullopt), "s3");
  EXPECT_EQ(ctl_.settings().sources[2].camera_name, std::nullopt);
  EXPECT_EQ(events_, (std::vector<std::string>{"setup://sources null", "setup://sources null"}));
}

TEST_F(SetupCommands, AddFailsWhenFullWithoutAnEvent) {
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(setup_source_add(ctl_, devices_, emit_, std::nullopt));
  events_.clear();
  auto full = setup_source_add(ctl_, devices_, emit_, std::nullopt);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().code, "too_many_sources");
  EXPECT_TRUE(events_.empty());
}

TEST_F(SetupCommands, NameForgetSelectAndSceneErrors) {
  EXPECT_EQ(setup_source_name(ctl_, emit_, "s9", "x").error().code, "unknown_source");
  ASSERT_TRUE(setup_source_name(ctl_, emit_, "s1", "Desk"));
  ASSERT_TRUE(setup_source_name(ctl_, emit_, "s1", "   "));
  EXPECT_EQ(ctl_.settings().sources[0].name, std::nullopt) << "a blank name removes it";
  ASSERT_EQ(setup_scene_add(ctl_, emit_, "abc", "Scene"), "scene:abc");
  ASSERT_EQ(setup_scene_add(ctl_, emit_, "abc", "Scene"), "scene:abc");
  EXPECT_EQ(setup_source_forget(ctl_, emit_, "s1").error().code, "last_source");
  EXPECT_EQ(setup_select(ctl_, devices_, emit_, std::nullopt, "s9").error().code, "unknown_source");
  EXPECT_EQ(events_.size(), 4u) << "both scene adds announce";
}

TEST(ListedName, PhonesAndLimits) {
  FakeDevices devices;
  struct Case {
    const char* key;
    const char* name;
  };
  // Every key that names a phone lane is named as that lane, without listing webcams.
  for (const Case& c : {Case{"phone", "Phone camera"}, Case{"phone3", "Phone camera 3"},
                        Case{"phone02", "Phone camera 2"}, Case{"phone+3", "Phone camera 3"}})
    EXPECT_EQ(listed_name(devices, c.key).value(), c.name) << c.key;
  EXPECT_EQ(listed_name(devices, std::nullopt).value(), std::nullopt);
  EXPECT_EQ(listed_name(devices, std::string(1025, 'k')).error().message, "that webcam is not connected");
  EXPECT_EQ(devices.listings, 0);
  EXPECT_EQ(listed_name(devices, "phone1").error().message, "that webcam is not connected") << "a webcam key";
  devices.fail = true;
  EXPECT_EQ(listed_name(devices, "cam").error().to_json(), R"({"status":0,"code":"setup_failed","message":"no access"})");
}

}  // namespace
}  // namespace player::setup
