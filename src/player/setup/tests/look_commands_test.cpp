#include "player/setup/look_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "json/write.hpp"
#include "player/setup/settings_file.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace player::setup {
namespace {

class NoDevices : public Devices {
 public:
  std::expected<std::vector<CameraInfo>, std::string> webcams() override { return std::vector<CameraInfo>{}; }
  void append_phones(std::vector<CameraInfo>&, const std::optional<std::string>&) override {}
  std::expected<std::vector<Mic>, std::string> mics() override {
    if (unreadable) return std::unexpected(std::string("no device list"));
    return inputs;
  }
  std::vector<Mic> inputs;
  bool unreadable = false;
};

class LookCommands : public ::testing::Test {
 protected:
  const sources::Source& live() {
    settings_ = ctl_.settings();
    return *sources::live_source(settings_);
  }
  std::string saved_text() {
    return json::to_text(json::to_value(load(temp_ / "setup.json")));
  }

  test_support::TempDir temp_;
  CameraCtl ctl_{temp_ / "setup.json"};
  Settings settings_;
  NoDevices devices_;
  std::vector<std::string> events_;
  Emit emit_ = [this](std::string_view event, const json::Value& payload) {
    events_.push_back(std::string(event) + " " + json::to_text(payload));
  };
};

TEST_F(LookCommands, LookLimits) {
  struct Case {
    const char* what;
    std::function<void(look::Look&)> given;
    std::function<bool(const look::Look&)> stored;
  };
  const Case cases[] = {
      {"w 10 stores 64", [](auto& l) { l.rect.w = 10; }, [](auto& l) { return l.rect.w == 64; }},
      {"x 2000 stores 1016", [](auto& l) { l.rect.x = 2000; }, [](auto& l) { return l.rect.x == 1016; }},
      {"x -5000 stores -1016", [](auto& l) { l.rect.x = -5000; }, [](auto& l) { return l.rect.x == -1016; }},
      {"crop keeps 5 %", [](auto& l) { l.crop.left = 9000, l.crop.right = 9000; },
       [](auto& l) { return l.crop.left == 9000 && l.crop.right == 500; }},
      {"rotation 44", [](auto& l) { l.rotation = 44; }, [](auto& l) { return l.rotation == 0; }},
      {"rotation 45", [](auto& l) { l.rotation = 45; }, [](auto& l) { return l.rotation == 90; }},
      {"rotation 314", [](auto& l) { l.rotation = 314; }, [](auto& l) { return l.rotation == 270; }},
      {"rotation 315", [](auto& l) { l.rotation = 315; }, [](auto& l) { return l.rotation == 0; }},
      {"rotation 450", [](auto& l) { l.rotation = 450; }, [](auto& l) { return l.rotation == 90; }},
      {"brightness -300", [](auto& l) { l.brightness = -300; }, [](auto& l) { return l.brightness == -100; }},
  };
  for (const auto& c : cases) {
    look::Look given;
    c.given(given);
    ASSERT_TRUE(setup_look(ctl_, given, false, std::nullopt)) << c.what;
    EXPECT_TRUE(c.stored(live().look)) << c.what;
  }
}

TEST_F(LookCommands, TheLookKeepsTheGreenKeyAndTheGreenKeyKeepsTheLook) {
  look::Green green;
  green.on = true;
  green.glow = 255;
  green.strength = -500;
  ASSERT_TRUE(setup_green(ctl_, green, true, std::nullopt));
  look::Look look;
  look.rect.w = 500;
  look.green.on = false;  // ignored
  ASSERT_TRUE(setup_look(ctl_, look, true, std::nullopt));
  EXPECT_TRUE(live().look.green.on);
  EXPECT_EQ(live().look.green.glow, 100);
  EXPECT_EQ(live().look.green.strength, -100);
  EXPECT_EQ(live().look.rect.w, 500u);
  EXPECT_EQ(ctl_.look().rect.w, 500u) << "the live source took effect at once";

  ASSERT_TRUE(setup_look(ctl_, look::Look{}, true, std::nullopt));
  EXPECT_EQ(live().look.rect, look::Rect{});
  EXPECT_TRUE(live().look.green.on) << "{} stores the default look but keeps the key";
}

TEST_F(LookCommands, UnsavedChangesWaitForTheNextSave) {
  const auto before = saved_text();
  const auto look_rev = ctl_.look_rev();
  look::Look look;
  look.brightness = 40;
  ASSERT_TRUE(setup_look(ctl_, look, false, std::nullopt));
  EXPECT_EQ(ctl_.look_rev(), look_rev + 1);
  EXPECT_EQ(saved_text(), before) << "nothing written";
  ASSERT_TRUE(setup_later(ctl_));
  EXPECT_EQ(load(temp_ / "setup.json").sources.front().look.brightness, 40) << "written with the next save";
}

TEST_F(LookCommands, AnUnknownSourceChangesNothing) {
  const auto before = ctl_.settings();
  auto result = setup_look(ctl_, look::Look{}, true, std::string("nope"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "unknown_source");
  EXPECT_EQ(result.error().message, "That camera source is gone. Refresh the list.");
  EXPECT_EQ(ctl_.settings(), before);
  EXPECT_FALSE(setup_follow(ctl_, emit_, {}, true, std::string("nope")));
  EXPECT_TRUE(events_.empty());
}

TEST_F(LookCommands, FollowLimitsAndItsEventOnlyWhenSaved) {
  vision::follow::Follow follow{true, 0, 200, 99};
  ASSERT_TRUE(setup_follow(ctl_, emit_, follow, false, std::nullopt));
  EXPECT_EQ(live().follow, (vision::follow::Follow{true, 25, 100, 30}));
  EXPECT_TRUE(events_.empty());
  follow.zoom = 200;
  ASSERT_TRUE(setup_follow(ctl_, emit_, follow, true, std::nullopt));
  EXPECT_EQ(live().follow.zoom, 60);
  EXPECT_EQ(events_, std::vector<std::string>{"setup://sources null"});
}

TEST_F(LookCommands, CameraModeChecks) {
  struct Case {
    CameraMode mode;
    std::optional<double> stored_fps;  // nothing: refused
  };
  const Case cases[] = {
      {{1920, 1080, 29.97}, 29.97}, {{1920, 1080, 0.004}, std::nullopt}, {{1920, 1080, 1000.004}, 1000},
      {{0, 1080, 30}, std::nullopt}, {{16385, 1080, 30}, std::nullopt}, {{1, 16384, 30}, 30},
      {{640, 480, std::numeric_limits<double>::quiet_NaN()}, std::nullopt},
      {{640, 480, std::numeric_limits<double>::infinity()}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto rev = ctl_.rev();
    auto result = setup_camera_mode(ctl_, emit_, c.mode, std::nullopt);
    if (!c.stored_fps) {
      ASSERT_FALSE(result) << c.mode.w << " " << c.mode.fps;
      EXPECT_EQ(result.error().code, "setup_failed");
      EXPECT_EQ(result.error().message, "that camera quality is not valid");
      EXPECT_EQ(ctl_.rev(), rev);
      continue;
    }
    ASSERT_TRUE(result) << c.mode.fps;
    EXPECT_EQ(live().camera_mode->fps, *c.stored_fps);
    EXPECT_EQ(ctl_.rev(), rev + 1) << "the camera pool re-reads";
  }
  ASSERT_TRUE(setup_camera_mode(ctl_, emit_, std::nullopt, std::nullopt));
  EXPECT_FALSE(live().camera_mode);
  EXPECT_EQ(load(temp_ / "setup.json").sources.front().camera_mode, std::nullopt) << "always saved";
  EXPECT_EQ(json::to_text(camera_modes(std::string("any"))), "[]");
  EXPECT_EQ(json::to_text(setup_screens()), "[]");
}

TEST_F(LookCommands, OutputSendsTheStatusOfThatMoment) {
  ctl_.set_status({CameraStatus::State::Live, {}});
  ASSERT_TRUE(setup_output(ctl_, emit_, false));
  EXPECT_FALSE(ctl_.output());
  EXPECT_EQ(events_, std::vector<std::string>{R"(setup://camera {"state":"live"})"});
}

TEST_F(LookCommands, LayerModeEndsTheClip) {
  int stops = 0;
  ASSERT_TRUE(setup_mode(ctl_, Mode::Camera, [&] { ++stops; }));
  EXPECT_EQ(stops, 0);
  ASSERT_TRUE(setup_mode(ctl_, Mode::Layer, [&] { ++stops; }));
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(ctl_.mode(), Mode::Layer);
}

TEST_F(LookCommands, Microphones) {
  devices_.inputs = {{"USB-Mic-1", "USB Mic", false}};
  ASSERT_TRUE(setup_mic(ctl_, devices_, std::string("phone")));
  EXPECT_EQ(ctl_.settings().mic_name, "Zarnell Zovuzo Mic");
  ASSERT_TRUE(setup_mic(ctl_, devices_, std::string("usb-mic-1")));
  EXPECT_EQ(ctl_.settings().mic, "usb-mic-1") << "kept as it was sent";
  EXPECT_EQ(ctl_.settings().mic_name, "USB Mic");
  for (const std::string& bad : {std::string(), std::string("other"), std::string(1025, 'a')}) {
    auto refused = setup_mic(ctl_, devices_, bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "that microphone is not connected");
  }
  EXPECT_EQ(ctl_.settings().mic, "usb-mic-1");
  ASSERT_TRUE(setup_mic(ctl_, devices_, std::nullopt));
  EXPECT_FALSE(ctl_.settings().mic);
  EXPECT_FALSE(ctl_.settings().mic_name);
}

TEST_F(LookCommands, AnUnreadableMicrophoneListLeavesOnlyThePhone) {
  devices_.inputs = {{"USB-Mic-1", "USB Mic", false}};
  devices_.unreadable = true;
  test_support::LogLines logged;
  ASSERT_TRUE(setup_mic(ctl_, devices_, std::string("phone")));
  auto refused = setup_mic(ctl_, devices_, std::string("USB-Mic-1"));
  EXPECT_EQ(logged.take(), "mic list failed: no device list\nmic list failed: no device list\n");
  EXPECT_EQ(ctl_.settings().mic_name, "Zarnell Zovuzo Mic");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "that microphone is not connected");
}

TEST_F(LookCommands, TransitionsAreCappedAndMarkedAsChosen) {
  const auto rev = ctl_.rev(), look_rev = ctl_.look_rev();
  ASSERT_TRUE(scene_transition_set(ctl_, {transition::Kind::Wipe, 10000}));
  EXPECT_EQ(scene_transition_get(ctl_), (transition::Transition{transition::Kind::Wipe, 3000}));
  EXPECT_TRUE(load(temp_ / "setup.json").transition_set);
  EXPECT_EQ(ctl_.rev(), rev);
  EXPECT_EQ(ctl_.look_rev(), look_rev);
}

TEST_F(LookCommands, AFailedSaveKeepsTheChangeAndFails) {
  std::ofstream(temp_ / "blocker") << "a file where the folder should be";
  CameraCtl ctl(temp_ / "blocker" / "setup.json");
  auto result = setup_blur(ctl, blur::Blur{true});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "setup_failed");
  EXPECT_TRUE(ctl.blur()) << "in memory all the same";
}

}  // namespace
}  // namespace player::setup
