// A webcam picture travels from its capture thread through the camera pool
// into the player's compose loop and out to the camera sink.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "player/pool/pool_loop.hpp"
#include "player/start.hpp"
#include "player/pool/webcams.hpp"
#include "test_support.hpp"
#include "webcam/fake.hpp"

namespace player {
namespace {

// Keeps the newest pushed frame.
class KeepingSink final : public vcam_core::VideoSink {
 public:
  explicit KeepingSink(std::shared_ptr<Locked<std::vector<std::uint8_t>>> last) : last_(std::move(last)) {}
  std::expected<void, std::string> push(const vcam_core::SinkFrame& frame) override {
    last_->set(std::vector<std::uint8_t>(frame.data.begin(), frame.data.end()));
    return {};
  }
  std::expected<void, std::string> set_idle() override { return {}; }
  std::string name() const override { return "keeping"; }
  vcam_core::PixelFormat format() const override { return vcam_core::PixelFormat::Bgra; }
  bool paced() const override { return true; }
  bool takes_surfaces() const override { return false; }
  vcam_core::SurfaceHandle acquire_surface() override { return nullptr; }
  std::expected<void, std::string> push_surface(vcam_core::SurfaceHandle) override { return {}; }

 private:
  std::shared_ptr<Locked<std::vector<std::uint8_t>>> last_;
};

TEST(PlayerFlow, AWebcamPictureReachesTheCameraOutput) {
  auto fake = std::make_shared<::webcam::FakeBackend>();
  fake->attach({"usb-desk", "Desk Cam"});
  fake->feed("usb-desk", testing::solid_frame(30, 140, 220, 640, 360), true);

  PlayerShared shared;
  shared.ctl = std::make_shared<setup::CameraCtl>(std::nullopt);
  auto last = std::make_shared<Locked<std::vector<std::uint8_t>>>();
  LaunchDeps deps = pool::webcams::launch_deps(fake);
  deps.profile.reset();
  deps.open_device_sink = [last]() -> std::expected<SinkPtr, std::string> {
    return std::make_unique<KeepingSink>(last);
  };

  auto player = start_with({}, shared, deps);
  // The middle pixel of the 1080 x 1920 output shows the camera's colour (to
  // the NV12 read-back's rounding where a Vulkan driver composes on the GPU).
  const std::size_t middle = (std::size_t{960} * 1080 + 540) * 4;
  const auto near = [](std::uint8_t got, int wanted) { return std::abs(got - wanted) <= 3; };
  const bool shown = testing::eventually([&] {
    const auto bytes = last->get();
    return bytes.size() > middle + 2 && near(bytes[middle], 30) && near(bytes[middle + 1], 140) &&
           near(bytes[middle + 2], 220);
  });
  const auto bytes = last->get();
  ASSERT_TRUE(shown) << "output " << bytes.size() << " bytes, middle "
                     << (bytes.size() > middle + 2 ? fmt::format("{} {} {}", bytes[middle], bytes[middle + 1], bytes[middle + 2]) : "-");
  EXPECT_EQ(shared.ctl->status().state, setup::CameraStatus::State::Live);
  player->shutdown();
  EXPECT_EQ(fake->open_now("usb-desk"), 0) << "the shutdown closed the webcam";
}

}  // namespace
}  // namespace player
