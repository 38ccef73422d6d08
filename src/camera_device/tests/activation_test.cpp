// The start-up activation thread as the studio owns it: quitting never waits
// for a camera that does not come up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "base/process.hpp"
#include "camhost/host.hpp"
#include "camera_device/camera.hpp"
#include "shell/app.hpp"
#include "test_support/camera_folder.hpp"

namespace camera_device {
namespace {

using namespace std::chrono_literals;

// A host whose daemon starts but never answers, so the activation sits in
// its waits for the device (8 s each) when the studio quits.
class ActivationThread : public ::testing::Test {
 protected:
  ActivationThread() {
    shell::Config config;
    config.identifier = "zz-mac-activation-test";
    auto built = shell::Builder().build_headless(config);
    if (built) app_ = std::move(*built);
    else app_error_ = built.error();
  }
  std::shared_ptr<camhost::Host> silent_host() {
    return std::make_shared<camhost::Host>(camhost::HostOptions{folder_.socket(), [this](const std::filesystem::path&) {
                                                                  ++launches_;
                                                                  return base::spawn("true", {});
                                                                }});
  }
  void wait_for_a_launch() const {
    for (const auto deadline = std::chrono::steady_clock::now() + 10s; launches_ == 0;) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the activation never started the daemon";
      std::this_thread::sleep_for(5ms);
    }
  }

  test_support::CameraFolder folder_;
  std::atomic<int> launches_{0};
  std::unique_ptr<shell::App> app_;
  std::string app_error_;
};

TEST_F(ActivationThread, QuitDuringAFailingActivationEndsWithinASecond) {
  ASSERT_TRUE(app_) << app_error_;
  const auto host = silent_host();
  start(*app_, host);
  wait_for_a_launch();

  const auto quit = std::chrono::steady_clock::now();
  app_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - quit, 1s);
  EXPECT_EQ(host->manager().last_state(), camhost::CamState::pending);
}

// The app's state goes in no fixed order, so the thread may hold the last
// share of its host: the host lives while the thread runs and goes with it.
TEST_F(ActivationThread, TheThreadKeepsItsHostUntilItIsJoined) {
  ASSERT_TRUE(app_) << app_error_;
  auto host = silent_host();
  const std::weak_ptr<camhost::Host> held = host;
  start(*app_, std::move(host));
  wait_for_a_launch();
  EXPECT_FALSE(held.expired());

  app_.reset();
  EXPECT_TRUE(held.expired());
}

}  // namespace
}  // namespace camera_device
