// The camera output as a streamer without a Vulkan 1.3 GPU meets it: the
// studio's player with its own compositor set-up (the Vulkan driver hidden,
// so every frame is made on the processor) writes into the real camera daemon,
// and a reader of the camera device sees what the router's commands asked
// for. A phone lane's decoded picture, picked as the camera, is seen instead
// of the standby card; and the green key's "screen" puts the captured X
// display behind the keyed camera.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "camcore/client.hpp"
#include "camcore/surface.hpp"
#include "command_table/table.hpp"
#include "phone_decode/phone_shared.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player_engine/start.hpp"
#include "player_pool/webcams.hpp"
#include "router/testing/call_helpers.hpp"
#include "shell/app.hpp"
#include "shell/runtime.hpp"
#include "shell/state.hpp"
#include "test_support/from_program.hpp"
#include "vcam_core/camera_host.hpp"
#include "vcam_core/camera_sink.hpp"
#include "webcam/fake.hpp"

// Last: its macros would rename what the headers above declare.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
constexpr std::uint32_t kTimeout = 5000;
constexpr std::uint32_t kWidth = 1080, kHeight = 1920;

using Bgr = std::array<std::uint8_t, 3>;
constexpr Bgr kPhone{220, 160, 30};       // the phone's picture
constexpr Bgr kKeyGreen{51, 217, 0};      // the green key's own colour: keyed out whole
constexpr unsigned long kDisplayRgb = 0x3C64C8;
constexpr Bgr kDisplay{0xC8, 0x64, 0x3C};  // the same as blue, green, red bytes

// The phone decoder's side of a lane: one picture stored again and again, as
// frames arrive from a phone, until the lane is let go.
class PhoneOnLane {
 public:
  PhoneOnLane(std::shared_ptr<phone_decode::PhoneStores> pictures, std::uint32_t lane, long width, long height,
              Bgr colour)
      : pictures_(std::move(pictures)), lane_(lane) {
    auto surface = camcore::SharedSurface::create(width, height);
    if (!surface) return;
    for (long y = 0; y < height; ++y)
      for (long x = 0; x < width; ++x) {
        std::uint8_t* p = (*surface)->data() + y * (*surface)->stride() + x * 4;
        p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = 255;
      }
    camcore::SurfaceLease picture = std::move(*surface);
    const phone_decode::Size size{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    thread_ = std::jthread([this, picture, size](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any paced;
      std::unique_lock lock(mutex);
      while (!stop.stop_requested()) {
        pictures_->lane(lane_).store(picture, size);
        paced.wait_for(lock, stop, 33ms, [] { return false; });
      }
    });
  }
  ~PhoneOnLane() {
    thread_ = {};
    pictures_->lane(lane_).clear();
  }
  bool storing() const { return thread_.joinable(); }

 private:
  std::shared_ptr<phone_decode::PhoneStores> pictures_;
  std::uint32_t lane_;
  std::jthread thread_;
};

// A window over the whole X display in one colour, above every other window.
class ColouredDisplay {
 public:
  explicit ColouredDisplay(unsigned long rgb) : x_(XOpenDisplay(nullptr)) {
    if (!x_) return;
    const int screen = DefaultScreen(x_);
    window_ = XCreateSimpleWindow(x_, RootWindow(x_, screen), 0, 0, static_cast<unsigned>(DisplayWidth(x_, screen)),
                                  static_cast<unsigned>(DisplayHeight(x_, screen)), 0, 0, rgb);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(x_, window_, CWOverrideRedirect, &attributes);
    XMapRaised(x_, window_);
    XSync(x_, False);
  }
  ~ColouredDisplay() {
    if (!x_) return;
    XDestroyWindow(x_, window_);
    XCloseDisplay(x_);
  }
  bool shown() const { return x_ != nullptr; }

 private:
  Display* x_;
  Window window_ = 0;
};

// The frame shows `colour` at its corners, edges and centre.
bool shows(const camcore::SharedSurface& s, Bgr colour) {
  for (const auto& [x, y] : {std::pair{8u, 8u}, {kWidth - 8, 8u}, {kWidth / 2, kHeight / 2}, {8u, kHeight - 8},
                             {kWidth - 8, kHeight - 8}, {kWidth / 2, 40u}}) {
    const std::uint8_t* got = s.data() + std::size_t{y} * s.stride() + std::size_t{x} * 4;
    for (int c = 0; c < 3; ++c)
      if (std::abs(got[c] - colour[c]) > 12) return false;
  }
  return true;
}

std::string centre_of(const camcore::SharedSurface& s) {
  const std::uint8_t* p = s.data() + std::size_t{kHeight / 2} * s.stride() + std::size_t{kWidth / 2} * 4;
  return fmt::format("centre B {} G {} R {}", p[0], p[1], p[2]);
}

class ProcessorFrames : public ::testing::Test {
 protected:
  ProcessorFrames() {
    static std::atomic<int> counter{0};
    folder_ = fs::temp_directory_path() / ("processor-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directory(folder_);
    chmod(folder_.c_str(), 0700);
    host_ = std::make_shared<camhost::Host>(camhost::HostOptions{
        folder_ / "camera.sock", camhost::launch_program(test_support::from_program(LENSPORT_BIN))});
  }
  ~ProcessorFrames() override {
    if (player_) player_->shutdown();
    runtime_.stop();
    vcam_core::camera_deactivate(kTimeout, *host_);
    fs::remove_all(folder_);
    base::remove_log_sink(sink_);
  }

  // The studio's player over the stand-in webcam, with the studio's own
  // compositor set-up, writing into the camera daemon; and a reader of it.
  void start(std::shared_ptr<webcam::FakeBackend> webcam) {
    ASSERT_EQ(vcam_core::camera_activate(kTimeout, *host_), vcam_core::CamState::active)
        << vcam_core::camera_last_error(*host_);
    player_engine::PlayerShared shared;
    shared.ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
    player_engine::LaunchDeps deps = player_pool::webcams::launch_deps(std::move(webcam), *phones_);
    deps.profile.reset();
    deps.open_device_sink = [this]() -> std::expected<player_engine::SinkPtr, std::string> {
      auto sink = vcam_core::DaemonSink::start(kWidth, kHeight, host_);
      if (!sink) return std::unexpected(sink.error().message);
      return player_engine::SinkPtr(std::move(*sink));
    };
    player_ = player_engine::start_with({}, shared, deps);
    registry_.manage(player_);
    // The page's device lists read the phones the player draws.
    registry_.manage(phones_);
    auto reader = camcore::SourceReader::connect(folder_ / "camera.sock");
    ASSERT_TRUE(reader) << reader.error();
    reader_.emplace(std::move(*reader));
  }

  // Reads the camera until a full-size frame shows `colour`, at most a
  // minute; what the last frame showed otherwise.
  std::string wait_for(Bgr colour) {
    std::string last = "no frame";
    for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
      auto frame = reader_->next(100ms);
      if (!frame) return frame.error();
      if (!*frame) continue;
      const camcore::SharedSurface& s = *(*frame)->surface;
      if (s.width() != kWidth || s.height() != kHeight) continue;
      if (shows(s, colour)) return {};
      last = centre_of(s);
    }
    return last;
  }

  // Through the router as the page's commands go; what they tell the page is
  // posted to a studio without windows whose loop never runs.
  std::string send(const std::string& command, const std::string& body) {
    if (!app_) {
      shell::Config config;
      config.identifier = "zz-processor-frames-test";
      auto built = shell::Builder().build_headless(std::move(config));
      if (!built) return built.error();
      app_ = std::move(*built);
    }
    const router::Router router{command_table::command_table()};
    const router::Host host{app_.get(), &registry_, runtime_.executor()};
    return router::testing::send(router, host, command, body)->failure();
  }

  bool made_on_the_processor() {
    std::lock_guard lock(lines_mutex_);
    return std::ranges::any_of(
        lines_, [](const std::string& l) { return l.starts_with("GPU compositor unavailable, using the CPU"); });
  }

  // The phones' picture stores, shared by the player, the page's commands and the test's phone.
  const std::shared_ptr<player_pool::phone::Phones> phones_ = std::make_shared<player_pool::phone::Phones>();
  fs::path folder_;
  std::shared_ptr<camhost::Host> host_;
  shell::StateRegistry registry_;
  shell::Runtime runtime_{1, 1};
  std::unique_ptr<shell::App> app_;
  std::shared_ptr<player_engine::Player> player_;
  std::optional<camcore::SourceReader> reader_;
  std::mutex lines_mutex_;
  std::vector<std::string> lines_;
  const base::LogSinkId sink_ = base::add_log_sink([this](base::LogLevel, std::string_view line) {
    std::lock_guard lock(lines_mutex_);
    lines_.emplace_back(line);
  });
};

TEST_F(ProcessorFrames, APhoneLanePickedAsTheCameraShowsItsPicture) {
  const PhoneOnLane phone(phones_->pictures, 1, 720, 1280, kPhone);
  ASSERT_TRUE(phone.storing());
  start(std::make_shared<webcam::FakeBackend>());
  ASSERT_NE(reader_, std::nullopt);
  EXPECT_EQ(send("setup_select", R"({"camera":"phone2"})"), "(answered)");
  EXPECT_EQ(wait_for(kPhone), "") << "the phone's picture never showed";
  EXPECT_TRUE(made_on_the_processor());
}

TEST_F(ProcessorFrames, TheGreenKeysScreenShowsTheDisplayBehindTheKeyedCamera) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  const ColouredDisplay display(kDisplayRgb);
  ASSERT_TRUE(display.shown());
  auto webcam = std::make_shared<webcam::FakeBackend>();
  webcam->attach({"usb-desk", "Desk Cam"});
  vcam_core::DecodedFrame green;
  green.width = kWidth, green.height = kHeight;
  green.data.resize(std::size_t{kWidth} * kHeight * 4);
  for (std::size_t i = 0; i < green.data.size(); i += 4)
    green.data[i] = kKeyGreen[0], green.data[i + 1] = kKeyGreen[1], green.data[i + 2] = kKeyGreen[2],
    green.data[i + 3] = 255;
  webcam->feed("usb-desk", green, true);
  start(webcam);
  ASSERT_NE(reader_, std::nullopt);
  EXPECT_EQ(wait_for(kKeyGreen), "") << "the webcam picture never showed";

  EXPECT_EQ(send("setup_green",
                 R"({"green":{"on":true,"color":null,"strength":0,"softness":0,"glow":100,"screen":0,)"
                 R"("stage":false,"cutout":false},"save":false})"),
            "(answered)");
  EXPECT_EQ(wait_for(kDisplay), "") << "the display never showed behind the camera";
  EXPECT_TRUE(made_on_the_processor());
}

}  // namespace
