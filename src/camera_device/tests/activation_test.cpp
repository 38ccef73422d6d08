// The start-up activation thread as the studio owns it: quitting never waits
// for a camera that does not come up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/process.hpp"
#include "camhost/host.hpp"
#include "camera_device/camera.hpp"
#include "shell/app.hpp"
#include "test_support/camera_folder.hpp"

namespace camera_device {
namespace {

using namespace std::chrono_literals;

// The daemon starts but never answers, so the activation sits in its waits
// for the device (8 s each) when the studio quits.
TEST(ActivationThread, QuitDuringAFailingActivationEndsWithinASecond) {
  test_support::CameraFolder folder;
  std::atomic<int> launches{0};
  camhost::Host host(camhost::HostOptions{folder.socket(),
                                          [&](const std::filesystem::path&) {
                                            ++launches;
                                            return base::spawn("true", {});
                                          }});
  shell::Config config;
  config.identifier = "zz-mac-activation-test";
  auto app = shell::Builder().build_headless(config);
  ASSERT_TRUE(app) << app.error();
  start(**app, host);
  for (const auto deadline = std::chrono::steady_clock::now() + 10s; launches == 0;) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the activation never started the daemon";
    std::this_thread::sleep_for(5ms);
  }

  const auto quit = std::chrono::steady_clock::now();
  app->reset();
  EXPECT_LT(std::chrono::steady_clock::now() - quit, 1s);
  EXPECT_EQ(host.manager().last_state(), camhost::CamState::pending);
}

}  // namespace
}  // namespace camera_device
