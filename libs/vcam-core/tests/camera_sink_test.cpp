// The virtual-camera sink, the camera state calls and the reader list, with
// the real lensport started through the camera host.
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "camcore/client.hpp"
#include "camcore/surface.hpp"
#include "test_support/from_program.hpp"
#include "vcam_core/camera_host.hpp"
#include "vcam_core/camera_sink.hpp"

namespace vcam_core {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kW = 1080, kH = 1920, kTimeout = 5000;

// Gives each test its own folder, socket path and host. Making the host does not turn the camera
// on: tests that need it call camera_activate first, and the test of a camera that is off relies
// on this.
class CameraSinkTest : public ::testing::Test {
 protected:
  CameraSinkTest() {
    // The process id keeps test programs that run at once apart, and the counter keeps the tests
    // within one program apart.
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("vcam-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directory(folder_);
    // The mode from create_directory depends on the umask; this sets it to owner only whatever the
    // umask is.
    chmod(folder_.c_str(), 0700);
    host_ = std::make_shared<camhost::Host>(camhost::HostOptions{
        folder_ / "camera.sock", camhost::launch_program(test_support::from_program(LENSPORT_BIN))});
  }
  ~CameraSinkTest() override {
    // Turned off before the folder goes, since the socket lives in it. The result is ignored
    // because some tests never turn the camera on or have already turned it off.
    camera_deactivate(kTimeout, *host_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path socket() const { return folder_ / "camera.sock"; }

  std::filesystem::path folder_;
  std::shared_ptr<camhost::Host> host_;
};

// Copies exactly four bytes a pixel from `bgra`, so a colour may hold zero bytes, as the black one
// below does.
std::vector<std::uint8_t> solid(std::uint32_t w, std::uint32_t h, const char* bgra) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) std::memcpy(px.data() + i, bgra, 4);
  return px;
}

// Pushes and reads until the reader's frame shows the colour in its centre.
bool reader_sees(camcore::SourceReader& reader, const char* bgra, const std::function<void()>& push) {
  // Pushes again on every round, and passes over errors, empty reads and frames of another colour
  // until the 5 s are up. A caller must therefore ask for a colour other than the one last shown,
  // or an old frame would satisfy it.
  for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
    push();
    auto frame = reader.next(50ms);
    if (!frame || !*frame) continue;
    const auto& s = *(*frame)->surface;
    // Steps down by the stride, as rows may be padded, and compares B, G and R only, so alpha is
    // not checked.
    if (std::memcmp(s.data() + (s.height() / 2) * s.stride() + (s.width() / 2) * 4, bgra, 3) == 0) return true;
  }
  return false;
}

TEST_F(CameraSinkTest, UnsupportedSizesFailBeforeTheCameraIsAsked) {
  // An odd width, a zero width, a width two above the accepted 3840, a height two above the
  // accepted 2160, and a zero height.
  for (auto [w, h] : {std::pair{1081u, 1920u}, {0u, 1920u}, {3842u, 2160u}, {1080u, 2162u}, {1080u, 0u}}) {
    auto sink = DaemonSink::start(w, h, host_);
    ASSERT_FALSE(sink);
    EXPECT_EQ(sink.error().message, fmt::format("Zarnell Zovuzo: unsupported frame size {}x{}", w, h));
    EXPECT_FALSE(sink.error().cause);
  }
  EXPECT_EQ(host_->last_error(), "");  // the camera was never looked for
}

TEST_F(CameraSinkTest, ACameraThatIsOffIsToldApart) {
  auto sink = DaemonSink::start(kW, kH, host_);
  ASSERT_FALSE(sink);
  EXPECT_EQ(sink.error().message, "camera_not_found: turn on the Zarnell Zovuzo camera first");
  ASSERT_TRUE(sink.error().cause);
  EXPECT_EQ(sink.error().cause->text(), "the Zarnell Zovuzo camera is not turned on");
  EXPECT_EQ(camera_status(kTimeout, *host_), CamState::notInstalled);
  EXPECT_TRUE(readers(socket()).empty());
}

TEST_F(CameraSinkTest, FramesReachAReaderAndTheReaderIsListed) {
  ASSERT_EQ(camera_activate(kTimeout, *host_), CamState::active) << camera_last_error(*host_);
  EXPECT_EQ(camera_status(kTimeout, *host_), CamState::active);
  EXPECT_TRUE(readers(socket()).empty());  // nobody reads yet

  auto sink = DaemonSink::start(kW, kH, host_);
  ASSERT_TRUE(sink) << sink.error().message;
  auto& s = **sink;
  EXPECT_EQ(s.name(), "Zarnell Zovuzo");
  EXPECT_EQ(s.format(), PixelFormat::Bgra);
  EXPECT_TRUE(s.paced());
  EXPECT_TRUE(s.takes_surfaces());

  const auto blue = solid(kW, kH, "\xf0\x20\x10\xff");
  const std::string name = "Zarnell Zovuzo";
  // Each case breaks one rule. The 1280x720 frame comes with a buffer larger than it needs
  // (8,294,400 bytes against 3,686,400), so only its size can be refused; the last case is one
  // byte short.
  struct Case {
    SinkFrame frame;
    std::string error;
  } refused[] = {
      {{blue, kW, kH, PixelFormat::Nv12}, name + " takes BGRA frames"},
      {{blue, 1280, 720, PixelFormat::Bgra}, "frame 1280x720 does not match sink 1080x1920"},
      {{std::span(blue).first(blue.size() - 1), kW, kH, PixelFormat::Bgra}, "frame buffer too small"},
  };
  for (const auto& c : refused) EXPECT_EQ(s.push(c.frame).error(), c.error);

  auto reader = camcore::SourceReader::connect(socket());
  ASSERT_TRUE(reader) << reader.error();
  EXPECT_TRUE(reader_sees(*reader, "\xf0\x20\x10", [&] {
    const auto pushed = s.push({blue, kW, kH, PixelFormat::Bgra});
    EXPECT_TRUE(pushed) << pushed.error();
  }));
  // A failed ASSERT inside these lambdas leaves only the lambda, not the test: reader_sees goes on
  // until a match or its deadline.
  EXPECT_TRUE(reader_sees(*reader, "\x10\xe0\x30", [&] {
    auto* surface = static_cast<camcore::SharedSurface*>(s.acquire_surface());
    ASSERT_NE(surface, nullptr);
    for (long y = 0; y < surface->height(); ++y)
      for (long x = 0; x < surface->width(); ++x)
        std::memcpy(surface->data() + y * surface->stride() + x * 4, "\x10\xe0\x30\xff", 4);
    const auto pushed = s.push_surface(surface);
    EXPECT_TRUE(pushed) << pushed.error();
  }));
  // A surface lent with its pixels: a processor frame is drawn straight into
  // its padded rows, and they still hold the frame after the push.
  EXPECT_TRUE(reader_sees(*reader, "\x20\x30\xc0", [&] {
    const std::optional<SurfacePixels> lent = s.acquire_pixels();
    ASSERT_TRUE(lent);
    ASSERT_GE(lent->stride, std::size_t{kW} * 4);
    ASSERT_EQ(lent->bytes.size(), lent->stride * kH);
    for (std::uint32_t y = 0; y < kH; ++y)
      for (std::uint32_t x = 0; x < kW; ++x) std::memcpy(lent->bytes.data() + y * lent->stride + x * 4, "\x20\x30\xc0\xff", 4);
    const auto pushed = s.push_surface(lent->surface);
    EXPECT_TRUE(pushed) << pushed.error();
    EXPECT_EQ(std::memcmp(lent->bytes.data() + (kH - 1) * lent->stride + (kW - 1) * 4, "\x20\x30\xc0\xff", 4), 0);
  }));

  // The reader is still connected here, so the list that was empty before now has one entry.
  const auto list = readers(socket());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].clients, 1u);
  EXPECT_GT(list[0].frames, 0u);
  EXPECT_GT(list[0].live, 0u);
  EXPECT_FALSE(list[0].name);
  EXPECT_EQ(list[0].id, 0u);

  // Idle closes the stream; the next frame opens it again.
  EXPECT_TRUE(s.set_idle());
  EXPECT_TRUE(reader_sees(*reader, "\xf0\x20\x10", [&] {
    const auto pushed = s.push({blue, kW, kH, PixelFormat::Bgra});
    EXPECT_TRUE(pushed) << pushed.error();
  }));

  // The sink outlives the camera here: its next push has to return the error, with the same
  // camera_not_found text that start gives.
  EXPECT_EQ(camera_deactivate(kTimeout, *host_), CamState::notInstalled);
  EXPECT_EQ(camera_status(kTimeout, *host_), CamState::notInstalled);
  EXPECT_EQ(s.push({blue, kW, kH, PixelFormat::Bgra}).error(),
            "Zarnell Zovuzo push failed (-1): camera_not_found: turn on the Zarnell Zovuzo camera first");
}

// The compose thread's sink may outlive every other owner of its host (the
// app's state goes in no fixed order): the sink keeps writing through its own
// share, and the host goes with the sink.
TEST_F(CameraSinkTest, TheSinkKeepsItsHostUntilItGoes) {
  // The fixture's host turns the camera on, and `own` is a second host on the same socket path, so
  // dropping `own` leaves the running camera to `host_`.
  ASSERT_EQ(camera_activate(kTimeout, *host_), CamState::active) << camera_last_error(*host_);
  auto own = std::make_shared<camhost::Host>(
      camhost::HostOptions{socket(), camhost::launch_program(test_support::from_program(LENSPORT_BIN))});
  // A weak pointer watches the host without keeping it alive. Once `own` is moved into start, only
  // the sink's side can hold it.
  const std::weak_ptr<camhost::Host> held = own;
  auto sink = DaemonSink::start(64, 64, std::move(own));
  ASSERT_TRUE(sink) << sink.error().message;
  EXPECT_FALSE(held.expired());

  auto reader = camcore::SourceReader::connect(socket());
  ASSERT_TRUE(reader) << reader.error();
  const auto red = solid(64, 64, "\x10\x20\xf0\xff");
  EXPECT_TRUE(reader_sees(*reader, "\x10\x20\xf0", [&] {
    const auto pushed = (*sink)->push({red, 64, 64, PixelFormat::Bgra});
    EXPECT_TRUE(pushed) << pushed.error();
  }));
  // Destroys the sink itself while the result object stays. The host must go at once, which shows
  // that no other owner was left.
  sink->reset();
  EXPECT_TRUE(held.expired());
}

TEST_F(CameraSinkTest, TheLargestSizeIsAccepted) {
  ASSERT_EQ(camera_activate(kTimeout, *host_), CamState::active) << camera_last_error(*host_);
  auto sink = DaemonSink::start(3840, 2160, host_);
  ASSERT_TRUE(sink) << sink.error().message;
  // One frame of 3840 x 2160 x 4 = 33,177,600 bytes, pushed with no reader connected.
  const auto frame = solid(3840, 2160, "\x00\x00\x00\xff");
  EXPECT_TRUE((*sink)->push({frame, 3840, 2160, PixelFormat::Bgra}));
}

}  // namespace
}  // namespace vcam_core
