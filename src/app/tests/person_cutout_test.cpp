// The person cut-out as a streamer meets it: a webcam shows a photograph of a
// person at 1080 x 1920, the page turns the green screen's cut-out on through
// the router with a display behind the person, and a reader of the camera
// device sees the person kept and the background replaced. The webcam and the
// display are stand-ins of the test; the camera daemon is the real lensport,
// the frames are drawn by the GPU compositor on lavapipe and the mask comes
// from the embedded trained segmentation net.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "camcore/client.hpp"
#include "command_table/table.hpp"
#include "gpu/testing/software_driver.hpp"
#include "player/gpu_compose/studio_gpu.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player_engine/loop/studio_composer.hpp"
#include "player_engine/start.hpp"
#include "player_pool/webcams.hpp"
#include "router/testing/call_helpers.hpp"
#include "shell/runtime.hpp"
#include "shell/state.hpp"
#include "test_support/from_program.hpp"
#include "test_support/hang_wait.hpp"
#include "test_support/log_lines.hpp"
#include "tinynet_weights/testing/photo.hpp"
#include "vcam_core/camera_host.hpp"
#include "vcam_core/camera_sink.hpp"
#include "webcam/fake.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
constexpr std::uint32_t kTimeout = 5000;
constexpr std::uint32_t kWidth = 1080, kHeight = 1920;

using Bgr = std::array<std::uint8_t, 3>;
constexpr Bgr kRoom{120, 120, 120};    // the webcam picture around the photograph
constexpr Bgr kDisplay{60, 200, 30};   // the stand-in display
// The 192 x 192 photograph, 5 times as large, at (60, 480) of the webcam picture.
constexpr std::uint32_t kScale = 5, kLeft = 60, kTop = 480;

// Pixels x0 <= x < x1, y0 <= y < y1 of the webcam picture and of the output,
// which it fills one to one.
struct Box {
  std::uint32_t x0, y0, x1, y1;
};
// On the photograph: the face and the chest; and the room above it.
constexpr Box kFace{kLeft + 72 * kScale, kTop + 30 * kScale, kLeft + 98 * kScale, kTop + 56 * kScale};
constexpr Box kChest{kLeft + 60 * kScale, kTop + 110 * kScale, kLeft + 130 * kScale, kTop + 160 * kScale};
constexpr Box kRoomAbove{100, 100, 980, 400};

vcam_core::DecodedFrame webcam_picture() {
  const auto photo =
      tinynet_weights::testing::photo(fs::path(test_support::from_program(ZZ_PHOTOS)) / "astronaut-192x192.png");
  vcam_core::DecodedFrame frame;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.data.resize(std::size_t{kWidth} * kHeight * 4);
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* bgra = &frame.data[(std::size_t{y} * kWidth + x) * 4];
      const bool inside = !photo.rgb.empty() && x >= kLeft && x < kLeft + 192 * kScale && y >= kTop && y < kTop + 192 * kScale;
      const std::uint8_t* rgb =
          inside ? &photo.rgb[(std::size_t{(y - kTop) / kScale} * photo.width + (x - kLeft) / kScale) * 3] : nullptr;
      bgra[0] = rgb ? rgb[2] : kRoom[0];
      bgra[1] = rgb ? rgb[1] : kRoom[1];
      bgra[2] = rgb ? rgb[0] : kRoom[2];
      bgra[3] = 255;
    }
  return frame;
}

// The display behind the person: one colour, always ready.
class StandInDisplay final : public player::compose::ScreenFeed {
 public:
  StandInDisplay() {
    frames_.bgra.resize(std::size_t{kWidth} * kHeight * 4);
    for (std::size_t i = 0; i < frames_.bgra.size(); i += 4)
      frames_.bgra[i] = kDisplay[0], frames_.bgra[i + 1] = kDisplay[1], frames_.bgra[i + 2] = kDisplay[2],
      frames_.bgra[i + 3] = 255;
    frames_.seq = 1;
  }
  player::compose::ScreenFrames& frames() override { return frames_; }

 private:
  player::compose::ScreenFrames frames_;
};

// The mean distance, per channel, of a box of a camera frame from `wanted`
// (the webcam picture's pixels, or one colour).
template <typename Wanted>
double distance(const camcore::SharedSurface& s, const Box& box, Wanted wanted) {
  double sum = 0;
  for (std::uint32_t y = box.y0; y < box.y1; ++y)
    for (std::uint32_t x = box.x0; x < box.x1; ++x) {
      const std::uint8_t* got = s.data() + std::size_t{y} * s.stride() + std::size_t{x} * 4;
      const Bgr want = wanted(x, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(got[c] - want[c]);
    }
  return sum / (3.0 * (box.x1 - box.x0) * (box.y1 - box.y0));
}

class PersonCutout : public ::testing::Test {
 protected:
  PersonCutout() {
    static std::atomic<int> counter{0};
    folder_ = fs::temp_directory_path() / ("cutout-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directory(folder_);
    chmod(folder_.c_str(), 0700);
    host_ = std::make_shared<camhost::Host>(camhost::HostOptions{
        folder_ / "camera.sock", camhost::launch_program(test_support::from_program(LENSPORT_BIN))});
  }
  ~PersonCutout() override {
    runtime_.stop();
    vcam_core::camera_deactivate(kTimeout, *host_);
    fs::remove_all(folder_);
  }

  // The studio's player over the stand-in webcam, writing into the camera daemon.
  std::shared_ptr<player_engine::Player> start_player(std::shared_ptr<webcam::FakeBackend> webcam) {
    player_engine::PlayerShared shared;
    shared.ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
    player_engine::LaunchDeps deps = player_pool::webcams::launch_deps(std::move(webcam));
    deps.profile.reset();
    deps.open_device_sink = [this]() -> std::expected<player_engine::SinkPtr, std::string> {
      auto sink = vcam_core::DaemonSink::start(kWidth, kHeight, host_);
      if (!sink) return std::unexpected(sink.error().message);
      return player_engine::SinkPtr(std::move(*sink));
    };
    deps.make_composer = [](const player_engine::PlayerShared& shared) -> std::unique_ptr<player_engine::LoopComposer> {
      player::compose::ComposerOptions options;
      player::compose::StudioSources sources;
      sources.overlay = shared.overlay;
      sources.phones = shared.phones;
      options.clock = shared.compose_clock;
      // The software device's waits give up only on a hang: beside a test per
      // core a frame can take longer than the studio's own 2 s, and the
      // studio then draws on the processor for good, which has no cut-out.
      options.make_gpu = player::gpu_compose::make_compositor(gpu::testing::validating_instance(),
                                                             gpu_compositor::SoftwareRenderer::allowed);
      sources.start_screen = [](std::uint8_t) { return std::make_unique<StandInDisplay>(); };
      return std::make_unique<player_engine::StudioComposer>(std::move(options), std::move(sources));
    };
    return player_engine::start_with({}, shared, deps);
  }

  // Reads the camera until `shows` holds for a frame, giving up only where a
  // hang does (the cut-out's first pictures come late on a loaded machine);
  // the last frame's `describe` otherwise.
  template <typename Shows, typename Describe>
  std::string wait_for_frame(camcore::SourceReader& reader, Shows shows, Describe describe) {
    std::string last = "no frame";
    for (auto deadline = std::chrono::steady_clock::now() + test_support::kHangWait; std::chrono::steady_clock::now() < deadline;) {
      auto frame = reader.next(100ms);
      if (!frame) return frame.error();
      if (!*frame) continue;
      const camcore::SharedSurface& s = *(*frame)->surface;
      if (s.width() != kWidth || s.height() != kHeight) continue;
      if (shows(s)) return {};
      last = describe(s);
    }
    return last;
  }

  fs::path folder_;
  std::shared_ptr<camhost::Host> host_;
  shell::StateRegistry registry_;
  shell::Runtime runtime_{1, 1};
  test_support::LogLines log_;  // what the player and the camera daemon said, for a failure's message
};

TEST_F(PersonCutout, ThePersonStaysAndTheBackgroundIsReplaced) {
  gpu::testing::use_software_driver();
  ASSERT_EQ(vcam_core::camera_activate(kTimeout, *host_), vcam_core::CamState::active)
      << vcam_core::camera_last_error(*host_);
  const vcam_core::DecodedFrame picture = webcam_picture();
  auto webcam = std::make_shared<webcam::FakeBackend>();
  webcam->attach({"usb-desk", "Desk Cam"});
  webcam->feed("usb-desk", picture, true);
  auto player = start_player(webcam);
  registry_.manage(player);

  const auto camera = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &picture.data[(std::size_t{y} * kWidth + x) * 4];
    return Bgr{p[0], p[1], p[2]};
  };
  const auto colour = [](Bgr bgr) { return [bgr](std::uint32_t, std::uint32_t) { return bgr; }; };
  const auto describe = [&](const camcore::SharedSurface& s) {
    return fmt::format("face {:.1f}, chest {:.1f} from the webcam; room {:.1f} from the webcam, {:.1f} from the display",
                       distance(s, kFace, camera), distance(s, kChest, camera), distance(s, kRoomAbove, camera),
                       distance(s, kRoomAbove, colour(kDisplay)));
  };
  auto reader = camcore::SourceReader::connect(folder_ / "camera.sock");
  ASSERT_TRUE(reader) << reader.error();
  EXPECT_EQ(wait_for_frame(*reader, [&](const auto& s) { return distance(s, kRoomAbove, camera) < 6; }, describe), "")
      << "the webcam picture never showed\n" << log_.take();

  const router::Router router{command_table::command_table()};
  const router::Host host{nullptr, &registry_, runtime_.executor()};
  const std::string green =
      R"({"green":{"on":true,"color":null,"strength":0,"softness":0,"glow":100,"screen":0,"stage":false,"cutout":true},"save":false})";
  EXPECT_EQ(router::testing::send(router, host, "setup_green", green)->failure(), "(answered)");

  EXPECT_EQ(wait_for_frame(*reader,
                           [&](const auto& s) {
                             return distance(s, kFace, camera) < 12 && distance(s, kChest, camera) < 12 &&
                                    distance(s, kRoomAbove, colour(kDisplay)) < 12;
                           },
                           describe),
            "")
      << log_.take();
  player->shutdown();
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

}  // namespace
