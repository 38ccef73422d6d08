// A webcam picture travels from its capture thread through the camera pool
// into the player's compose loop and out to the camera sink.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "player_pool/pool_loop.hpp"
#include "player_engine/start.hpp"
#include "player_pool/webcams.hpp"
#include "showcams/showcams.hpp"
#include "test_support.hpp"
#include "webcam/fake.hpp"

namespace player_pool {
namespace {

// Keeps the newest pushed frame.
class KeepingSink final : public vcam_core::VideoSink {
 public:
  explicit KeepingSink(std::shared_ptr<player_engine::Locked<std::vector<std::uint8_t>>> last)
      : last_(std::move(last)) {}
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
  std::shared_ptr<player_engine::Locked<std::vector<std::uint8_t>>> last_;
};

TEST(PlayerFlow, AWebcamPictureReachesTheCameraOutput) {
  auto fake = std::make_shared<::webcam::FakeBackend>();
  fake->attach({"usb-desk", "Desk Cam"});
  fake->feed("usb-desk", testing::solid_frame(30, 140, 220, 640, 360), true);

  player_engine::PlayerShared shared;
  shared.ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  auto last = std::make_shared<player_engine::Locked<std::vector<std::uint8_t>>>();
  player_engine::LaunchDeps deps = player_pool::webcams::launch_deps(fake);
  deps.profile.reset();
  deps.device_watch.period = std::chrono::milliseconds(50);  // the plugging below waits for passes
  deps.open_device_sink = [last]() -> std::expected<player_engine::SinkPtr, std::string> {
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
  EXPECT_EQ(shared.ctl->status().state, player::setup::CameraStatus::State::Live);
  player->shutdown();
  EXPECT_EQ(fake->open_now("usb-desk"), 0) << "the shutdown closed the webcam";
}

// Webcams plugged in and out reach the show cameras with stable ids and the
// pages hear of it; a director's cut switches the camera output.
TEST(PlayerFlow, ShowCamerasFollowThePluggedWebcamsAndTheirCuts) {
  namespace event = showdirector::types::event;
  auto fake = std::make_shared<::webcam::FakeBackend>();
  fake->attach({"usb-left", "Left Cam"});
  fake->attach({"usb-right", "Right Cam"});
  fake->feed("usb-left", testing::solid_frame(200, 20, 20, 640, 360), true);
  fake->feed("usb-right", testing::solid_frame(20, 20, 200, 640, 360), true);

  player_engine::PlayerShared shared;
  shared.ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  auto last = std::make_shared<player_engine::Locked<std::vector<std::uint8_t>>>();
  auto sources_events = std::make_shared<std::atomic<int>>(0);
  player_engine::Hooks hooks;
  hooks.emit = [sources_events](std::string_view name, const std::string&) {
    if (name == "setup://sources") ++*sources_events;
  };
  player_engine::LaunchDeps deps = player_pool::webcams::launch_deps(fake);
  deps.profile.reset();
  deps.device_watch.period = std::chrono::milliseconds(50);  // the plugging below waits for passes
  deps.open_device_sink = [last]() -> std::expected<player_engine::SinkPtr, std::string> {
    return std::make_unique<KeepingSink>(last);
  };

  // Camera events of the launch's show cameras, kept in order.
  showcams::Show& cams = *deps.show_cams;
  std::vector<showcams::Event> events = cams.drain_events();
  const auto heard = [&](const showcams::Event& wanted) {
    return testing::eventually([&] {
      for (auto& e : cams.drain_events()) events.push_back(std::move(e));
      return std::ranges::find(events, wanted) != events.end();
    });
  };
  const auto added = [&](const std::string& name) -> std::optional<showcams::CamId> {
    for (const auto& e : events)
      if (const auto* add = std::get_if<event::CamAdd>(&e); add && add->info.name == name) return add->info.id;
    return std::nullopt;
  };

  auto player = start_with(std::move(hooks), shared, deps);
  ASSERT_TRUE(testing::eventually([&] {
    for (auto& e : cams.drain_events()) events.push_back(std::move(e));
    return added("Left Cam") && added("Right Cam");
  }));
  const showcams::CamId left = *added("Left Cam"), right = *added("Right Cam");
  EXPECT_EQ(right, left + 1);

  fake->detach("usb-right");
  EXPECT_TRUE(heard(event::CamRemove{right}));
  EXPECT_TRUE(testing::eventually([&] { return *sources_events == 1; }));
  events.clear();
  fake->attach({"usb-right", "Right Cam"});
  fake->feed("usb-right", testing::solid_frame(20, 20, 200, 640, 360), true);
  EXPECT_TRUE(testing::eventually([&] {
    for (auto& e : cams.drain_events()) events.push_back(std::move(e));
    return added("Right Cam").has_value();
  }));
  EXPECT_EQ(added("Right Cam"), right) << "a returning webcam keeps its id";
  EXPECT_TRUE(testing::eventually([&] { return *sources_events == 2; }));

  // The middle of the output shows the colour of the camera cut to.
  const std::size_t middle = (std::size_t{960} * 1080 + 540) * 4;
  const auto shows = [&](int blue, int red) {
    return testing::eventually([&] {
      const auto bytes = last->get();
      return bytes.size() > middle + 2 && std::abs(bytes[middle] - blue) <= 3 && std::abs(bytes[middle + 2] - red) <= 3;
    });
  };
  for (const auto& [cam, blue, red] : {std::tuple{right, 20, 200}, std::tuple{left, 200, 20}}) {
    cams.cut(cam, showdirector::types::Framing::Wide);
    EXPECT_TRUE(shows(blue, red)) << "cut to camera " << cam;
  }
  const auto crop = cams.step(1920, 1080, std::nullopt);
  ASSERT_TRUE(crop);
  EXPECT_DOUBLE_EQ(crop->h, 1080);
  player->shutdown();
}

}  // namespace
}  // namespace player_pool
