// The camera-extension commands and the start-up activation, with the real
// lensport and with a stand-in opener on PATH.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "camera_device/browser.hpp"
#include "camera_device/camera.hpp"
#include "camera_device/commands.hpp"
#include "json/write.hpp"
#include "test_support/camera_folder.hpp"
#include "test_support/from_program.hpp"
#include "vcam_core/camera_host.hpp"

namespace camera_device {
namespace {

using namespace std::chrono_literals;

class CameraCommandsTest : public ::testing::Test {
 protected:
  CameraCommandsTest()
      : host_(std::make_shared<camhost::Host>(camhost::HostOptions{
            folder_.socket(), camhost::launch_program(test_support::from_program(LENSPORT_BIN))})) {}
  ~CameraCommandsTest() override { host_->manager().deactivate(5000); }
  std::string answer(CameraCall call, bool skip = false) {
    auto done = boost::asio::co_spawn(runtime_.executor(), change_camera(runtime_, call, skip, host_),
                                      boost::asio::use_future)
                    .get();
    return done ? json::to_text(*done) : "failed: " + done.error();
  }

  test_support::CameraFolder folder_;
  std::shared_ptr<camhost::Host> host_;
  shell::Runtime runtime_{1, 1};
};

TEST_F(CameraCommandsTest, ActivateStatusAndDeactivateAnswerTheStateJson) {
  EXPECT_EQ(answer(vcam_core::camera_status), R"({"camera":"off","state":"not_installed","error":null})");
  EXPECT_EQ(json::to_text(camera_state(*host_)), R"("installed_off")");
  EXPECT_EQ(answer(vcam_core::camera_activate), R"({"camera":"on","state":"active","error":null})");
  EXPECT_EQ(answer(vcam_core::camera_status), R"({"camera":"on","state":"active","error":null})");
  EXPECT_EQ(json::to_text(camera_state(*host_)), R"("on")");
  EXPECT_EQ(answer(vcam_core::camera_deactivate), R"({"camera":"off","state":"not_installed","error":null})");
  EXPECT_EQ(json::to_text(camera_state(*host_)), R"("installed_off")");
}

TEST_F(CameraCommandsTest, ATestProfileThatSkipsTheCameraNeverTouchesIt) {
  const std::string refusal = "failed: This test profile does not install or remove the shared Zarnell Zovuzo camera";
  EXPECT_EQ(answer(vcam_core::camera_activate, true), refusal);
  EXPECT_EQ(answer(vcam_core::camera_deactivate, true), refusal);
  EXPECT_FALSE(camhost::device_answers(folder_.socket(), 200ms));
  // The start-up thread of such a profile only reads the state.
  EXPECT_EQ(activation_payload(*host_, true), R"({"camera":"off","state":"not_installed","error":null})");
  EXPECT_FALSE(camhost::device_answers(folder_.socket(), 200ms));
}

TEST_F(CameraCommandsTest, TheStartUpActivationTurnsTheCameraOn) {
  EXPECT_EQ(activation_payload(*host_, false), R"({"camera":"on","state":"active","error":null})");
  EXPECT_TRUE(camhost::device_answers(folder_.socket(), 1s));
}

// Stand-in openers (`xdg-open`, and `open` as the other desktop calls it) first
// on PATH: each records its arguments, one a line, and succeeds.
class OpenerTest : public ::testing::Test {
 protected:
  OpenerTest() : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    for (const char* opener : {"xdg-open", "open"}) {
      std::ofstream(folder_.path() / opener)
          << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$(dirname \"$0\")/args\"; done\n";
      chmod((folder_.path() / opener).c_str(), 0700);
    }
    setenv("PATH", (folder_.path().string() + ":" + old_path_).c_str(), 1);
  }
  ~OpenerTest() override { setenv("PATH", old_path_.c_str(), 1); }
  // The arguments of every run so far, waiting a little for an opener that is not waited for.
  std::string args(std::size_t lines) const {
    std::string text;
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
      std::ifstream in(folder_.path() / "args");
      std::ostringstream all;
      all << in.rdbuf();
      text = all.str();
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
      std::this_thread::sleep_for(5ms);
    }
    return text;
  }

  test_support::CameraFolder folder_;
  std::string old_path_;
};

// Linux has no settings panes: every pane answers its failure at once, and no
// opener runs (one that would succeed is on PATH).
TEST_F(OpenerTest, OpenSettingsAnswersItsFailureWithoutStartingAProcess) {
  const std::string camera_text =
      "Linux has no camera privacy settings to open: a webcam can be used when your user may open its /dev/video "
      "device (usually as a member of the video group). The Zarnell Zovuzo camera itself needs no permission; see "
      "the camera set-up guide.";
  const std::string camera_device_text =
      "Linux has no camera settings to open: Zarnell Zovuzo starts its camera itself. To make every video program "
      "list it, follow the steps of the camera set-up guide.";
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::string("camera"), camera_text},
      {std::nullopt, camera_device_text},
      {std::string("Camera"), camera_device_text},  // the comparison is exact
      {std::string("extensions"), camera_device_text},
  };
  for (const auto& [pane, text] : cases) {
    const auto answer = mac_camera_open_settings(pane);
    ASSERT_FALSE(answer) << json::to_text(*answer);
    EXPECT_EQ(answer.error(), text) << pane.value_or("(none)");
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "args"));
}

TEST_F(OpenerTest, OnlyHttpsPagesWithoutBlanksOrControlsOpen) {
  BrowserOpeners openers;
  for (const char* refused : {"http://example.org/", "https://example.org/a b", "https://example.org/\n",
                              "https://example.org/\xc2\xa0", "https://example.org/\xc2\x85", "ftp://x",
                              "https://example.org/\xff"})
    EXPECT_EQ(openers.open(refused).error(), "not an https page") << refused;
  // One argument, exactly as given: no shell sees it.
  ASSERT_TRUE(openers.open("https://example.org/a;b&c=$(x)"));
  ASSERT_TRUE(open_setup_guide(openers, "https://maker.example"));
  // The openers are not waited for, so they may finish in either order.
  const auto opened = args(2);
  EXPECT_NE(opened.find("https://example.org/a;b&c=$(x)\n"), std::string::npos) << opened;
  EXPECT_NE(opened.find("https://maker.example/studio/setup\n"), std::string::npos) << opened;
  EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 2) << opened;
}

}  // namespace
}  // namespace camera_device
