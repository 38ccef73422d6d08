// The camera stages and a room-effect pack through the Composer on lavapipe,
// with scripted vision results: the person cut out over a backdrop until the
// masks stop, and a pack that grades, moves the camera and puts a halo over
// the tracked head and a clip in the tracked hand.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gpu/testing/software_driver.hpp"
#include "player/gpu_compose/studio_gpu.hpp"
#include "player/compose/testing/looping_video.hpp"
#include "real_frame.hpp"
#include "player/frame/testing/test_frames.hpp"
#include "test_support/held_clock.hpp"

namespace player::gpu_compose::testing {
namespace {

using namespace std::chrono_literals;
using player::frame::testing::solid;

int luma(int r, int g, int b) { return static_cast<int>(std::lround(16 + 0.256788 * r + 0.504129 * g + 0.097906 * b)); }

// The person fills the left half of every mask while `answering` is set; the
// worker answers nothing otherwise.
vision::person::CutWorker::SetUp left_half_person(std::shared_ptr<std::atomic<bool>> answering) {
  return [answering] {
    return vision::person::CutWorker::Body([answering](vision::person::CutInput in) {
      vision::person::CutResult out{std::vector<float>(std::size_t{in.mask.width} * in.mask.height, 0.0f), in.mask};
      for (std::uint32_t y = 0; y < in.mask.height; ++y)
        for (std::uint32_t x = 0; x < in.mask.width / 2; ++x) out.mask[std::size_t{y} * in.mask.width + x] = 1;
      // A stopped net: its results stop coming.
      while (!*answering) std::this_thread::sleep_for(1ms);
      return out;
    });
  };
}

// A body standing in the upright picture: head (0.5, 0.3), shoulders at
// 0.4 and 0.6, elbows, and wrists at (0.3, 0.7) and (0.7, 0.7).
vision::pose::PoseWorker::SetUp standing_body() {
  return [] {
    return vision::pose::PoseWorker::Body([](vision::pose::PoseInput in) {
      const vision::person::Fit& fit = in.fit;
      auto at = [&](float x, float y) {
        return tinynet::nets::movenet::Keypoint{(y * fit.h + fit.y) / 192, (x * fit.w + fit.x) / 192, 0.9f};
      };
      tinynet::nets::movenet::Keypoints k;
      k.fill({0, 0, 0});
      for (int i = 0; i < 5; ++i) k[i] = at(0.5f, 0.3f);
      k[5] = at(0.4f, 0.45f), k[6] = at(0.6f, 0.45f);
      k[7] = at(0.35f, 0.6f), k[8] = at(0.65f, 0.6f);
      k[9] = at(0.3f, 0.7f), k[10] = at(0.7f, 0.7f);
      return vision::pose::PoseResult{k, in.fit, in.time};
    });
  };
}

class GpuCameraEffects : public ::testing::Test {
 protected:
  void SetUp() override { gpu::testing::use_software_driver(); }
  void TearDown() override {
    *answering = true;
    studio.reset();
    composer.reset();  // the last of the sources: their vision threads are joined
    for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
  }

  // Every pack video shows `video`, blue unless a test says otherwise.
  compose::Composer& make(player::frame::testing::Bgr video = {255, 0, 0}) {
    compose::ComposerOptions o;
    compose::StudioSources s;
    o.clock = clock;
    o.make_gpu = make_compositor(gpu::testing::validating_instance());
    s.vision.cut = [answering = answering] { return left_half_person(answering); };
    s.vision.pose = [] { return standing_body(); };
    s.body.wanted = [] { return false; };
    s.pack_opener = [video](const std::filesystem::path&) -> fxvideo::Opener {
      return [video](const std::filesystem::path&)
                 -> std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string> {
        return std::make_unique<compose::testing::LoopingVideo>(solid(16, 9, video));
      };
    };
    composer.emplace(std::move(o));
    studio.emplace(*composer, std::move(s));
    EXPECT_TRUE(composer->ensure_gpu());
    return *composer;
  }

  // Composes frames (the held clock moving `step` each) until `done` holds
  // for the frame read back, at most a minute of real time: on a loaded machine
  // the software GPU can take over a second a frame.
  template <typename Done>
  bool compose_until(const vcam_core::DecodedFrame& camera, Done done, base::Clock::Duration step = 33ms) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      EXPECT_TRUE(composer->compose({&camera, nullptr, 255, false, false, room}).value_or(false));
      if (done()) return true;
      clock->sleep_for(step, {});
    }
    return false;
  }
  int y_at(std::uint32_t x, std::uint32_t y) const { return yuv_at(composer->nv12(), x, y).y; }

  const std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving(base::Clock::Instant{} + 100s);
  std::shared_ptr<std::atomic<bool>> answering = std::make_shared<std::atomic<bool>>(true);
  std::optional<compose::Composer> composer;
  std::optional<compose::Studio> studio;  // the studio's sources in it
  compose::ClipShares room;  // the clip's room effects handed with every frame
};

TEST_F(GpuCameraEffects, ThePersonIsCutOutOverTheBackdropUntilTheMasksStop) {
  auto& c = make();
  look::Look look;
  look.green.on = true;
  look.green.cutout = true;
  composer->update(compose::CameraLook{look});
  const auto blue = solid(1080, 1920, {255, 0, 0});
  ASSERT_TRUE(c.gpu()->set_backdrop(compose::BgraView{blue.data, 1080, 1920}));
  const auto camera = solid(1080, 1920, {0, 0, 255});  // red
  const int red = luma(255, 0, 0), backdrop = luma(0, 0, 255);
  ASSERT_TRUE(compose_until(camera, [&] { return std::abs(y_at(900, 960) - backdrop) <= 2; }));
  EXPECT_NEAR(y_at(180, 960), red, 2) << "the person";

  // The net stops answering (a result on its way may still come): the
  // cut-out fades and is gone 1.4 s after the last mask.
  *answering = false;
  ASSERT_TRUE(compose_until(camera, [&] { return std::abs(y_at(900, 960) - red) <= 2; }, 200ms));
  EXPECT_NEAR(y_at(180, 960), red, 2);
}

std::shared_ptr<roomfx::Pack> storm_pack() {
  auto pack = std::make_shared<roomfx::Pack>();
  pack->ms = 60'000;
  pack->dir = "/packs/storm";
  roomfx::GradeLayer grade;  // the camera in its negative
  grade.lut = roomfx::Lut{};
  grade.lut->size = 2;
  for (int i = 0; i < 8; ++i)
    grade.lut->rgba.insert(grade.lut->rgba.end(), {static_cast<std::uint8_t>((i & 1) ? 0 : 255),
                                                   static_cast<std::uint8_t>((i & 2) ? 0 : 255),
                                                   static_cast<std::uint8_t>((i & 4) ? 0 : 255), 255});
  grade.to = 60'000;
  grade.grade.target = roomfx::Target::Camera;
  roomfx::SpriteLayer halo;  // a red square, one reference length wide
  halo.bgra = solid(2, 2, {0, 0, 255}).data;
  halo.width = halo.height = 2;
  halo.size = 1;
  halo.lift = 0.5f;
  roomfx::ClipLayer bolt;  // held in the right hand by its middle
  bolt.src = "bolt.mp4";
  bolt.z = roomfx::ClipZ::Front;
  bolt.anchor = roomfx::Anchor{0.5f, 0.5f, roomfx::Hand::Right, 2};
  pack->layers = {grade, halo, bolt};
  // The camera drawn at half size in the middle of the output.
  pack->cam = {{0, {0.25f, 0.25f, 0.5f}}, {1000, {0.25f, 0.25f, 0.5f}}};
  return pack;
}

TEST_F(GpuCameraEffects, APackGradesMovesTheCameraAndDressesTheTrackedBody) {
  make();
  room = {.pack = storm_pack(), .ms = 500};
  const auto camera = solid(1080, 1920, {100, 100, 100});
  // The body maps to the output at 0.25 + 0.5 x its place; shoulders 108 pixels apart.
  const int halo_red = luma(255, 0, 0), bolt_blue = luma(0, 0, 255), negative = luma(155, 155, 155);
  const std::uint32_t hand_x = 668, hand_y = 1223;  // the right hand (0.737, 0.774) on the output
  ASSERT_TRUE(compose_until(camera, [&] {
    return std::abs(y_at(540, 714) - halo_red) <= 3 && std::abs(y_at(hand_x, hand_y) - bolt_blue) <= 3;
  }));
  EXPECT_NEAR(y_at(540, 1200), negative, 2) << "the graded camera";
  EXPECT_NEAR(y_at(50, 50), 16, 2) << "outside the moved camera";
  EXPECT_NEAR(y_at(540, 714 - 60), negative, 2) << "above the halo";
  EXPECT_NEAR(y_at(hand_x + 130, hand_y), negative, 2) << "beside the held clip";

  // The pack goes: grade, move, halo and clip go with it.
  room = {};
  const int grey = luma(100, 100, 100);
  ASSERT_TRUE(compose_until(camera, [&] { return std::abs(y_at(50, 50) - grey) <= 2; }));
  EXPECT_NEAR(y_at(540, 714), grey, 2);
  EXPECT_NEAR(y_at(hand_x, hand_y), grey, 2);
  EXPECT_EQ(studio->room_effects().running_videos(), 0u);
}

// A camera key of scale 0.5 from the top left: the camera drawn at half size
// in the output's top-left quarter, a black video screened over the frame
// changing nothing, and black around it.
TEST_F(GpuCameraEffects, AHalfSizeCameraKeyDrawsTheCameraInTheTopLeftQuarter) {
  make({0, 0, 0});
  auto pack = std::make_shared<roomfx::Pack>();
  pack->ms = 3000;
  pack->dir = "/packs/small";
  roomfx::ClipLayer shade;
  shade.src = "black.mp4";
  shade.z = roomfx::ClipZ::Front;
  shade.blend = roomfx::Blend::Screen;
  pack->layers = {shade};
  pack->cam = {{0, {0, 0, 0.5f}}};
  room = {.pack = pack, .ms = 100};
  const auto camera = solid(1080, 1920, {100, 100, 100});
  const int grey = luma(100, 100, 100);
  ASSERT_TRUE(compose_until(camera, [&] { return std::abs(y_at(270, 480) - grey) <= 2; }));
  for (const auto& [x, y] : {std::pair{10u, 10u}, {530u, 950u}, {270u, 100u}})
    EXPECT_NEAR(y_at(x, y), grey, 2) << "inside the quarter at " << x << ", " << y;
  for (const auto& [x, y] : {std::pair{550u, 480u}, {270u, 970u}, {800u, 1500u}})
    EXPECT_NEAR(y_at(x, y), 16, 2) << "outside the quarter at " << x << ", " << y;
  EXPECT_EQ(studio->room_effects().running_videos(), 1u);
}

}  // namespace
}  // namespace player::gpu_compose::testing
