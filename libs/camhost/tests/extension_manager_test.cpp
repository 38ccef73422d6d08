// Starting, stopping and querying the camera daemon, with the real lensport
// and with launchers that fail in the ways a machine can.
#include <gtest/gtest.h>

#include <chrono>

#include "camhost/device.hpp"
#include "camhost/extension_manager.hpp"
#include "camhost/host.hpp"
#include "daemon.hpp"

namespace camhost {
namespace {

using namespace std::chrono_literals;
using testing::CameraFolder;
using testing::Lensport;
using testing::Lines;

constexpr std::uint32_t kTimeout = 5000;

class ExtensionManagerTest : public ::testing::Test {
 protected:
  ~ExtensionManagerTest() override {
    // Never leave a daemon behind.
    ExtensionManager(plain(folder_.socket())).deactivate(kTimeout);
  }
  static ManagerOptions plain(const std::filesystem::path& socket) {
    ManagerOptions o;
    o.socket = socket;
    o.launch = launch_program(testing::lensport_program());
    return o;
  }
  ManagerOptions options(LaunchFn launch) {
    ManagerOptions o;
    o.socket = folder_.socket();
    o.launch = std::move(launch);
    o.deviceWaitMs = 300;
    o.pollMs = 20;
    o.stop_feeder = [this] { ++feeder_stops_; };
    return o;
  }
  CameraFolder folder_;
  Lines lines_;
  int feeder_stops_ = 0;
};

TEST_F(ExtensionManagerTest, ActivateStartsTheDaemonAndDeactivateStopsIt) {
  ExtensionManager manager(options(launch_program(testing::lensport_program())));
  EXPECT_EQ(manager.status(kTimeout), CamState::notInstalled);
  manager.deactivate(kTimeout);  // nothing to stop: finished at once
  EXPECT_EQ(manager.last_state(), CamState::notInstalled);

  // The real daemon may take longer than the short wait of this fixture.
  ExtensionManager patient(plain(folder_.socket()));
  EXPECT_EQ(patient.activate(kTimeout), CamState::active);
  EXPECT_TRUE(device_answers(folder_.socket(), 1s));
  EXPECT_EQ(manager.status(kTimeout), CamState::active);
  EXPECT_EQ(manager.activate(kTimeout), CamState::active);  // already serving: nothing new starts

  EXPECT_EQ(manager.deactivate(kTimeout), CamState::notInstalled);
  EXPECT_EQ(feeder_stops_, 2);
  EXPECT_FALSE(device_answers(folder_.socket(), 200ms));
  EXPECT_EQ(manager.status(kTimeout), CamState::notInstalled);
  EXPECT_EQ(manager.last_error(), "");
}

TEST_F(ExtensionManagerTest, ADaemonStartedElsewhereIsStoppedToo) {
  Lensport other(folder_.path());
  ASSERT_TRUE(other.answering());
  ExtensionManager manager(options(launch_program(testing::lensport_program())));
  EXPECT_EQ(manager.status(kTimeout), CamState::active);
  EXPECT_EQ(manager.deactivate(kTimeout), CamState::notInstalled);
  EXPECT_FALSE(device_answers(folder_.socket(), 200ms));
}

TEST_F(ExtensionManagerTest, AMissingProgramIsAnError) {
  ExtensionManager manager(options(launch_program("/nonexistent/lensport")));
  EXPECT_EQ(manager.activate(kTimeout), CamState::error);
  EXPECT_EQ(manager.last_error(), "extension_not_found: the camera daemon lensport could not be started");
  EXPECT_EQ(lines_.count("cannot start lensport: "), 1);
  EXPECT_EQ(lines_.errors("cannot start lensport: "), 1);
}

TEST_F(ExtensionManagerTest, ADaemonThatNeverAnswersIsStartedOnceMoreThenAnError) {
  int launches = 0;
  ExtensionManager manager(options([&](const std::filesystem::path&) {
    ++launches;
    return base::spawn("true", {});
  }));
  EXPECT_EQ(manager.activate(kTimeout), CamState::error);
  EXPECT_EQ(launches, 2);
  EXPECT_EQ(manager.last_error(), "camera_not_started: the camera is installed but the camera daemon did not start");
  EXPECT_EQ(lines_.count("camera enabled but no device, deactivating and activating again"), 1);
}

TEST_F(ExtensionManagerTest, ASecondStartThatAnswersIsActive) {
  int launches = 0;
  const auto real = launch_program(testing::lensport_program());
  auto manager_options = options([&](const std::filesystem::path& dir) {
    return ++launches == 1 ? base::spawn("true", {}) : real(dir);
  });
  manager_options.deviceWaitMs = 1500;  // room for the real daemon to come up
  ExtensionManager manager(std::move(manager_options));
  EXPECT_EQ(manager.activate(kTimeout), CamState::active);
  EXPECT_EQ(launches, 2);
  EXPECT_TRUE(device_answers(folder_.socket(), 1s));
}

// The daemon's own refusal reaches the host's log, not only the host's guess.
TEST_F(ExtensionManagerTest, TheDaemonsOwnLinesReachTheLog) {
  const auto open_folder = folder_.path() / "open";
  std::filesystem::create_directory(open_folder);
  std::filesystem::permissions(open_folder, std::filesystem::perms(0755));
  auto manager_options = options(launch_program(testing::lensport_program()));
  manager_options.socket = open_folder / "camera.sock";
  ExtensionManager manager(std::move(manager_options));
  EXPECT_EQ(manager.activate(kTimeout), CamState::error);
  EXPECT_TRUE(lines_.wait_for("lensport: " + open_folder.string() + " is open to other users (it must be 0700)"));
}

TEST(HostTest, TheFeedersErrorComesFirst) {
  CameraFolder folder;
  Host host(HostOptions{folder.socket(), launch_program("/nonexistent/lensport")});
  host.manager().activate(kTimeout);
  EXPECT_EQ(host.last_error(), "extension_not_found: the camera daemon lensport could not be started");
  EXPECT_EQ(host.feeder().start(), PushResult::notAvailable);
  EXPECT_EQ(host.last_error(), "camera_not_found: turn on the Zarnell Zovuzo camera first");
}

}  // namespace
}  // namespace camhost
