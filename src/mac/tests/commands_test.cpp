// The camera-extension commands and the start-up activation, with the real
// lensport and with a stand-in opener on PATH.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "json/write.hpp"
#include "mac/browser.hpp"
#include "mac/camera.hpp"
#include "mac/commands.hpp"
#include "vcam_core/camera_host.hpp"

namespace mac {
namespace {

using namespace std::chrono_literals;

// The process id keeps test programs running side by side apart, and the counter keeps calls
// within one process apart: the first two camera folders of process 4711 end in
// "mac-camera-4711-0" and "mac-camera-4711-1".
std::filesystem::path fresh_folder(const std::string& name) {
  static std::atomic<int> counter{0};
  auto path = std::filesystem::temp_directory_path() /
              (name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directory(path);
  // Sets the mode outright, because the one the folder was created with depends on the umask.
  chmod(path.c_str(), 0700);
  return path;
}

// Gives each test its own socket and a host that launches the real lensport program. folder_ has
// to stay declared before host_, since members are built in declaration order and the host's
// socket path is made from it.
class CameraCommandsTest : public ::testing::Test {
 protected:
  CameraCommandsTest()
      : folder_(fresh_folder("mac-camera")),
        host_(camhost::HostOptions{folder_ / "camera.sock", camhost::launch_program(LENSPORT_BIN), {}}) {}
  ~CameraCommandsTest() override {
    // The camera goes off before its folder is removed, because the socket it answers on lies in
    // that folder.
    host_.manager().deactivate(5000);
    std::filesystem::remove_all(folder_);
  }
  // Runs the coroutine on the runtime's executor and blocks the test's thread on the future until
  // it ends. An error comes back as text with "failed: " in front, so one string comparison covers
  // both outcomes.
  std::string answer(CameraCall call, bool skip = false) {
    auto done = boost::asio::co_spawn(runtime_.executor(), change_camera(runtime_, call, skip, host_),
                                      boost::asio::use_future)
                    .get();
    return done ? json::to_text(*done) : "failed: " + done.error();
  }

  std::filesystem::path folder_;
  camhost::Host host_;
  shell::Runtime runtime_{1, 1};
};

TEST_F(CameraCommandsTest, ActivateStatusAndDeactivateAnswerTheStateJson) {
  EXPECT_EQ(answer(vcam_core::camera_status), R"({"camera":"off","state":"not_installed","error":null})");
  // camera_state has its own words for the same moment: what the status command calls "off" and
  // "not_installed" is "installed_off" here, and "on" with "active" is plain "on".
  EXPECT_EQ(json::to_text(camera_state(host_)), R"("installed_off")");
  EXPECT_EQ(answer(vcam_core::camera_activate), R"({"camera":"on","state":"active","error":null})");
  // Asking again shows that the activation's answer describes a state that lasts beyond that call.
  EXPECT_EQ(answer(vcam_core::camera_status), R"({"camera":"on","state":"active","error":null})");
  EXPECT_EQ(json::to_text(camera_state(host_)), R"("on")");
  EXPECT_EQ(answer(vcam_core::camera_deactivate), R"({"camera":"off","state":"not_installed","error":null})");
  EXPECT_EQ(json::to_text(camera_state(host_)), R"("installed_off")");
}

TEST_F(CameraCommandsTest, ATestProfileThatSkipsTheCameraNeverTouchesIt) {
  const std::string refusal = "failed: This test profile does not install or remove the shared Zarnell Zovuzo camera";
  EXPECT_EQ(answer(vcam_core::camera_activate, true), refusal);
  EXPECT_EQ(answer(vcam_core::camera_deactivate, true), refusal);
  // The refusal text alone would not show that nothing was started, so the socket is tried as
  // well. It is tried again after the start-up path below.
  EXPECT_FALSE(camhost::device_answers(folder_ / "camera.sock", 200ms));
  // The start-up thread of such a profile only reads the state.
  EXPECT_EQ(activation_payload(host_, true), R"({"camera":"off","state":"not_installed","error":null})");
  EXPECT_FALSE(camhost::device_answers(folder_ / "camera.sock", 200ms));
}

TEST_F(CameraCommandsTest, TheStartUpActivationTurnsTheCameraOn) {
  // Called directly on the test's thread, without the runtime. The second argument is the skip
  // flag: false here turns the camera on, where true in the test above only reported it as off.
  EXPECT_EQ(activation_payload(host_, false), R"({"camera":"on","state":"active","error":null})");
  EXPECT_TRUE(camhost::device_answers(folder_ / "camera.sock", 1s));
}

// A stand-in `xdg-open` first on PATH: records its arguments, one a line, and
// exits with the code in the file "exit" beside it.
class OpenerTest : public ::testing::Test {
 protected:
  // getenv gives null for an unset variable, and a std::string must not be built from null, so an
  // unset PATH is kept as an empty text.
  OpenerTest() : folder_(fresh_folder("mac-opener")), old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    // The script appends, so the arguments of successive runs pile up in one file. Without an
    // "exit" file cat fails, echo supplies 0 and the run counts as a success.
    std::ofstream(folder_ / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$(dirname \"$0\")/args\"; done\n"
                                           "exit $(cat \"$(dirname \"$0\")/exit\" 2>/dev/null || echo 0)\n";
    // Without the execute bit the search along PATH would pass the script over.
    chmod((folder_ / "xdg-open").c_str(), 0700);
    setenv("PATH", (folder_.string() + ":" + old_path_).c_str(), 1);
  }
  ~OpenerTest() override {
    // The environment belongs to the whole process, so later tests would otherwise search a folder
    // that is gone.
    setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }
  // Each call replaces the earlier code. The temporary stream closes at the end of the statement,
  // so the number is in the file before the next opener starts.
  void exit_with(int code) { std::ofstream(folder_ / "exit") << code; }
  // The arguments of every run so far, waiting a little for an opener that is not waited for.
  std::string args(std::size_t lines) const {
    std::string text;
    // Rereads the whole file until it holds enough line ends. A file that is not there yet reads
    // as empty text, and after five seconds whatever has arrived is returned, so the caller's
    // comparison shows what is lacking.
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
      std::ifstream in(folder_ / "args");
      std::ostringstream all;
      all << in.rdbuf();
      text = all.str();
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
      std::this_thread::sleep_for(5ms);
    }
    return text;
  }

  std::filesystem::path folder_;
  std::string old_path_;
};

TEST_F(OpenerTest, SettingsPanesOpenAndTheirExitStatusCounts) {
  // Only the exact word "camera" picks the privacy pane. No choice at all and "Camera" with a
  // capital both lead to the login items, as the three recorded lines show.
  EXPECT_EQ(json::to_text(*mac_camera_open_settings(std::string("camera"))), "null");
  EXPECT_EQ(json::to_text(*mac_camera_open_settings(std::nullopt)), "null");
  EXPECT_EQ(json::to_text(*mac_camera_open_settings(std::string("Camera"))), "null");
  EXPECT_EQ(args(3),
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera\n"
            "x-apple.systempreferences:com.apple.LoginItems-Settings.extension\n"
            "x-apple.systempreferences:com.apple.LoginItems-Settings.extension\n");
  exit_with(3);
  EXPECT_EQ(mac_camera_open_settings(std::nullopt).error(), "open exited exit status: 3");
}

TEST_F(OpenerTest, OnlyHttpsPagesWithoutBlanksOrControlsOpen) {
  // The escaped bytes are a no-break space (U+00A0), a control character beyond ASCII (U+0085) and
  // a byte that is not valid UTF-8, so a check for ASCII blanks alone would not pass this loop.
  for (const char* refused : {"http://example.org/", "https://example.org/a b", "https://example.org/\n",
                              "https://example.org/\xc2\xa0", "https://example.org/\xc2\x85", "ftp://x",
                              "https://example.org/\xff"})
    EXPECT_EQ(camera::open_in_browser(refused).error(), "not an https page") << refused;
  // One argument, exactly as given: no shell sees it.
  ASSERT_TRUE(camera::open_in_browser("https://example.org/a;b&c=$(x)"));
  // The caller gives only the site; the path /studio/setup is added to it.
  ASSERT_TRUE(open_setup_guide("https://maker.example"));
  // The openers are not waited for, so they may finish in either order.
  const auto opened = args(2);
  // The line end is part of the text looked for, which proves that the argument stopped there and
  // nothing was cut off or added.
  EXPECT_NE(opened.find("https://example.org/a;b&c=$(x)\n"), std::string::npos) << opened;
  EXPECT_NE(opened.find("https://maker.example/studio/setup\n"), std::string::npos) << opened;
  // Two lines in all means that neither address was split into several arguments and no refused
  // one was recorded.
  EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 2) << opened;
}

}  // namespace
}  // namespace mac
