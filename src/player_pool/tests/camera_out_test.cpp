// End to end: a webcam picture goes through the camera pool and the compose
// loop into the camera daemon (the real lensport, started for the test), and
// a reader of the camera sees it. Built twice: with lavapipe the frames go
// out drawn into the daemon's shared surfaces by the GPU compositor; with the
// Vulkan driver hidden the same frames go out as bytes from the processor.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "camcore/client.hpp"
#include "camcore/surface.hpp"
#include "gpu/testing/software_driver.hpp"
#include "player_pool/webcams.hpp"
#include "player_engine/start.hpp"
#include "player/frame/testing/test_frames.hpp"
#include "test_support/from_program.hpp"
#include "vcam_core/camera_host.hpp"
#include "vcam_core/camera_sink.hpp"
#include "webcam/fake.hpp"

namespace player_pool::testing {
namespace {

using namespace std::chrono_literals;
constexpr std::uint32_t kTimeout = 5000;

// Forwards to the camera sink, counting how frames leave.
class CountingSink final : public vcam_core::VideoSink {
 public:
  struct Counts {
    std::atomic<int> bytes{0}, surfaces{0};
  };
  CountingSink(std::unique_ptr<vcam_core::VideoSink> inner, std::shared_ptr<Counts> counts)
      : inner_(std::move(inner)), counts_(std::move(counts)) {}
  std::expected<void, std::string> push(const vcam_core::SinkFrame& frame) override {
    ++counts_->bytes;
    return inner_->push(frame);
  }
  std::expected<void, std::string> set_idle() override { return inner_->set_idle(); }
  std::string name() const override { return inner_->name(); }
  vcam_core::PixelFormat format() const override { return inner_->format(); }
  bool paced() const override { return inner_->paced(); }
  bool takes_surfaces() const override { return inner_->takes_surfaces(); }
  vcam_core::SurfaceHandle acquire_surface() override { return inner_->acquire_surface(); }
  std::expected<void, std::string> push_surface(vcam_core::SurfaceHandle surface) override {
    ++counts_->surfaces;
    return inner_->push_surface(surface);
  }

 private:
  std::unique_ptr<vcam_core::VideoSink> inner_;
  std::shared_ptr<Counts> counts_;
};

class CameraOut : public ::testing::Test {
 protected:
  CameraOut() {
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("gpu-out-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directory(folder_);
    chmod(folder_.c_str(), 0700);
    host_ = std::make_shared<camhost::Host>(camhost::HostOptions{
        folder_ / "camera.sock", camhost::launch_program(test_support::from_program(LENSPORT_BIN))});
  }
  ~CameraOut() override {
    vcam_core::camera_deactivate(kTimeout, *host_);
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  std::shared_ptr<camhost::Host> host_;
};

// Reads until the middle of a frame shows `bgr`.
bool reader_sees(camcore::SourceReader& reader, player::frame::testing::Bgr bgr) {
  for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
    auto frame = reader.next(100ms);
    if (!frame || !*frame) continue;
    const auto& s = *(*frame)->surface;
    const std::uint8_t* middle = s.data() + (s.height() / 2) * s.stride() + (s.width() / 2) * 4;
    if (std::memcmp(middle, bgr.data(), 3) == 0) return true;
  }
  return false;
}

TEST_F(CameraOut, ComposedFramesReachAReader) {
  gpu::testing::use_software_driver();  // leaves a hidden driver hidden
  ASSERT_EQ(vcam_core::camera_activate(kTimeout, *host_), vcam_core::CamState::active)
      << vcam_core::camera_last_error(*host_);

  const player::frame::testing::Bgr colour{30, 140, 220};
  auto fake = std::make_shared<::webcam::FakeBackend>();
  fake->attach({"usb-desk", "Desk Cam"});
  fake->feed("usb-desk", player::frame::testing::solid(640, 360, colour), true);

  player_engine::PlayerShared shared;
  shared.ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  auto counts = std::make_shared<CountingSink::Counts>();
  player_engine::LaunchDeps deps = player_pool::webcams::launch_deps(fake);
  deps.profile.reset();
  deps.open_device_sink = [this, counts]() -> std::expected<player_engine::SinkPtr, std::string> {
    auto sink = vcam_core::DaemonSink::start(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, host_);
    if (!sink) return std::unexpected(sink.error().message);
    return std::make_unique<CountingSink>(std::move(*sink), counts);
  };
  auto player = start_with({}, shared, deps);

  auto reader = camcore::SourceReader::connect(folder_ / "camera.sock");
  ASSERT_TRUE(reader) << reader.error();
  EXPECT_TRUE(reader_sees(*reader, colour));
  player->shutdown();
#if ZZ_EXPECT_SURFACES
  EXPECT_GT(counts->surfaces.load(), 0) << "frames sent as bytes: " << counts->bytes.load();
#else
  EXPECT_EQ(counts->surfaces.load(), 0);
  EXPECT_GT(counts->bytes.load(), 0);
#endif
}

}  // namespace
}  // namespace player_pool::testing
