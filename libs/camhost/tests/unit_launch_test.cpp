// Starting the camera daemon through the user unit an install carries: a
// stand-in `systemctl` on PATH records how it was asked and, as the user's
// service manager would, starts the real lensport for the user's own camera
// folder, or fails as a machine without a user manager does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "camhost/device.hpp"
#include "camhost/extension_manager.hpp"
#include "daemon.hpp"
#include "test_support/temp_dir.hpp"

namespace camhost {
namespace {

namespace fs = std::filesystem;
using testing::Lines;

constexpr std::uint32_t kRequestMs = 5000;

// Sets an environment variable (or unsets it) for the life of the object.
class EnvEntry {
 public:
  EnvEntry(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~EnvEntry() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class UnitLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(camera);
    fs::permissions(camera, fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override {
    ExtensionManager(options(launch_program(testing::lensport_program()), socket)).deactivate(kRequestMs);
  }

  // The stand-in service manager: records its arguments, then fails or
  // starts the daemon in a session of its own.
  void fake_systemctl(bool fails) {
    const fs::path script = dir.path() / "bin/systemctl";
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << asked.string() << "'\n"
                          << (fails ? "exit 1\n"
                                    : "setsid '" + testing::lensport_program() + "' --dir '" + camera.string() +
                                          "' </dev/null >/dev/null 2>&1 &\n");
    fs::permissions(script, fs::perms(0755));
  }

  ManagerOptions options(LaunchFn launch, const fs::path& at) {
    ManagerOptions o;
    o.socket = at;
    o.launch = std::move(launch);
    o.deviceWaitMs = 3000;
    o.pollMs = 20;
    return o;
  }
  // The unit road, with a fallback that counts its starts.
  LaunchFn unit_launch() {
    return launch_unit(std::string(kCameraUnit), [this](const fs::path& folder) {
      ++fallbacks;
      return launch_program(testing::lensport_program())(folder);
    });
  }

  test_support::TempDir dir;
  // The runtime folder is a short one of its own: a socket path has room for 107 bytes.
  testing::CameraFolder runtime_folder;
  fs::path runtime = runtime_folder.path();
  fs::path camera = runtime / "zarnell-camera";
  fs::path socket = camera / "camera.sock";
  fs::path asked = dir.path() / "asked";
  EnvEntry runtime_env{"XDG_RUNTIME_DIR", runtime.string()};
  EnvEntry camera_env{"ZZ_CAMERA_DIR", std::nullopt};
  EnvEntry path_env{"PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin"};
  Lines lines;
  int fallbacks = 0;
};

TEST_F(UnitLaunchTest, TheServiceManagerStartsTheDaemonForTheUsersCamera) {
  fake_systemctl(false);
  ExtensionManager manager(options(unit_launch(), socket));
  EXPECT_EQ(manager.activate(kRequestMs), CamState::active);
  EXPECT_TRUE(device_answers(socket, std::chrono::seconds(1)));
  EXPECT_EQ(fallbacks, 0);
  std::ifstream log(asked);
  std::string line;
  std::getline(log, line);
  EXPECT_EQ(line, "--user --no-ask-password start zarnell-camera.service");
  EXPECT_EQ(lines.count("camera daemon started by=unit unit=zarnell-camera.service"), 1);
  // Stopped like any other daemon: by the process its socket names.
  EXPECT_EQ(manager.deactivate(kRequestMs), CamState::notInstalled);
}

TEST_F(UnitLaunchTest, WithoutAServiceManagerTheStudioStartsTheDaemonItself) {
  fake_systemctl(true);
  ExtensionManager manager(options(unit_launch(), socket));
  EXPECT_EQ(manager.activate(kRequestMs), CamState::active);
  EXPECT_EQ(fallbacks, 1);
  EXPECT_TRUE(fs::exists(asked));
  EXPECT_EQ(lines.count("camera unit not started unit=zarnell-camera.service reason=\"status 1\" then=lensport"), 1);
}

// The unit's daemon serves the user's own folder only: a studio pointed at
// another folder starts its own daemon and never asks the manager.
TEST_F(UnitLaunchTest, AnotherCameraFolderIsNeverTheUnits) {
  fake_systemctl(false);
  testing::CameraFolder other;
  ExtensionManager manager(options(unit_launch(), other.socket()));
  EXPECT_EQ(manager.activate(kRequestMs), CamState::active);
  EXPECT_EQ(fallbacks, 1);
  EXPECT_FALSE(fs::exists(asked));
  EXPECT_EQ(manager.deactivate(kRequestMs), CamState::notInstalled);
}

TEST(InstalledWithUnit, OnlyAProgramInAnInstallThatCarriesTheUnit) {
  test_support::TempDir dir;
  fs::create_directories(dir.path() / "install/bin");
  fs::create_directories(dir.path() / "install/lib/systemd/user");
  std::ofstream(dir.path() / "install/lib/systemd/user/zarnell-camera.service") << "[Service]\n";
  fs::create_directories(dir.path() / "bare/bin");
  EXPECT_TRUE(installed_with_unit(dir.path() / "install/bin/zarnell-studio"));
  EXPECT_FALSE(installed_with_unit(dir.path() / "bare/bin/zarnell-studio"));
  EXPECT_FALSE(installed_with_unit(dir.path() / "install/lib/zarnell-studio")) << "not in a bin folder";
}

}  // namespace
}  // namespace camhost
