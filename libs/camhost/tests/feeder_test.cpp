// The frame feeder against the real lensport (frames reach a reader, the
// daemon restarts) and against a daemon that never drains its queue (stall).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "camcore/client.hpp"
#include "camcore/surface.hpp"
#include "camhost/feeder.hpp"
#include "daemon.hpp"
#include "test_support/held_clock.hpp"

namespace camhost {
namespace {

using namespace std::chrono_literals;
using testing::CameraFolder;
using testing::Lensport;
using testing::Lines;
using testing::FakeDaemon;

constexpr std::uint32_t kW = 1080, kH = 1920;

std::vector<std::uint8_t> solid(std::uint32_t w, std::uint32_t h, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                                std::uint32_t stride = 0) {
  if (stride == 0) stride = w * 4;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(stride) * h, 0xee);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = px.data() + y * stride + x * 4;
      p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
    }
  return px;
}

bool centre_is(const camcore::SharedSurface& s, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  const auto* p = s.data() + (s.height() / 2) * s.stride() + (s.width() / 2) * 4;
  return p[0] == b && p[1] == g && p[2] == r;
}

// Reads frames until the centre shows the colour.
// Pushes until the reader shows the colour; a push may fail while the daemon
// is still being looked up on a busy machine.
bool reader_sees(camcore::SourceReader& reader, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                 const std::function<void()>& push) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    push();
    auto frame = reader.next(50ms);
    if (frame && *frame && centre_is(*(*frame)->surface, b, g, r)) return true;
  }
  return false;
}

class FeederTest : public ::testing::Test {
 protected:
  Feeder make(std::shared_ptr<base::Clock> clock = base::system_clock()) {
    return Feeder(FeederOptions{folder_.socket(), std::move(clock)});
  }
  static std::shared_ptr<test_support::HeldClock> held_at(std::chrono::seconds start) {
    return std::make_shared<test_support::HeldClock>(test_support::HeldClock::Sleeps::wait_for_test,
                                                     base::Clock::Instant{start});
  }
  CameraFolder folder_;
  Lines lines_;
};

TEST_F(FeederTest, CameraOffFailsEveryPushAndLogsOnce) {
  auto feeder = make();
  const auto frame = solid(kW, kH, 1, 2, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), -1);
  EXPECT_EQ(feeder.start(), PushResult::notAvailable);
  EXPECT_EQ(feeder.last_error(), "camera_not_found: turn on the Zarnell Zovuzo camera first");
  EXPECT_EQ(lines_.count("camera_not_found"), 1);
  EXPECT_EQ(lines_.errors("camera_not_found"), 1);
}

TEST_F(FeederTest, InvalidFramesFailBeforeAnyLookup) {
  auto feeder = make();
  const auto frame = solid(1082, kH, 0, 0, 0);
  struct Case {
    const std::uint8_t* pixels;
    std::uint32_t width, stride;
    std::int32_t code;
  } cases[] = {{frame.data(), 1081, 1081 * 4, -3}, {nullptr, kW, kW * 4, -2}, {frame.data(), kW, kW * 4 - 4, -4},
               {frame.data(), 3842, 3842 * 4, -3}};
  for (const auto& c : cases) EXPECT_EQ(feeder.push_bgra(c.pixels, c.width, kH, c.stride, 0), c.code) << c.width;
  EXPECT_TRUE(lines_.lines().empty());
  EXPECT_EQ(feeder.last_error(), "");
}

TEST_F(FeederTest, ByteFramesReachAReaderWhateverTheStride) {
  Lensport daemon(folder_.path());
  ASSERT_TRUE(daemon.answering());
  auto feeder = make();
  auto reader = camcore::SourceReader::connect(folder_.socket());
  ASSERT_TRUE(reader) << reader.error();
  const auto packed = solid(kW, kH, 200, 150, 20);
  EXPECT_TRUE(reader_sees(*reader, 200, 150, 20, [&] { (void)feeder.push_bgra(packed.data(), kW, kH, kW * 4, 0); }));
  // Padded rows: the padding bytes (0xee) must not reach the camera.
  const auto padded = solid(kW, kH, 10, 220, 30, kW * 4 + 64);
  EXPECT_TRUE(reader_sees(*reader, 10, 220, 30, [&] { (void)feeder.push_bgra(padded.data(), kW, kH, kW * 4 + 64, 0); }));
  EXPECT_EQ(lines_.count("open device="), 1);
  EXPECT_EQ(lines_.count("first frame 1080x1920"), 1);
  EXPECT_EQ(feeder.last_error(), "");
}

TEST_F(FeederTest, LentSurfacesReachAReaderAndOnlyTheNewestLoanCounts) {
  Lensport daemon(folder_.path());
  ASSERT_TRUE(daemon.answering());
  auto feeder = make();
  auto reader = camcore::SourceReader::connect(folder_.socket());
  ASSERT_TRUE(reader) << reader.error();

  void* earlier = feeder.acquire_surface(kW, kH);
  ASSERT_NE(earlier, nullptr);
  void* unknown = &feeder;
  EXPECT_EQ(feeder.push_surface(unknown, 0), 1);
  EXPECT_EQ(feeder.push_surface(nullptr, 0), 1);

  EXPECT_TRUE(reader_sees(*reader, 5, 60, 250, [&] {
    void* surface = feeder.acquire_surface(kW, kH);
    ASSERT_NE(surface, nullptr);
    auto* s = static_cast<camcore::SharedSurface*>(surface);
    for (long y = 0; y < s->height(); ++y)
      for (long x = 0; x < s->width(); ++x) std::memcpy(s->data() + y * s->stride() + x * 4, "\x05\x3c\xfa\xff", 4);
    // The reader seeing the colour is what counts: on a busy machine a push may
    // find the daemon slow to answer while the feeder reconnects.
    (void)feeder.push_surface(surface, 0);
    // Pushed once: a second push of the same loan is not a loan any more.
    EXPECT_EQ(feeder.push_surface(surface, 0), 1);
  }));
  // A later loan forgets the earlier one (whose surface it may reuse).
  void* first = feeder.acquire_surface(kW, kH);
  void* second = feeder.acquire_surface(kW, kH);
  ASSERT_NE(second, nullptr);
  EXPECT_GE(feeder.push_surface(second, 0), 0);
  EXPECT_EQ(feeder.push_surface(first, 0), 1);
}

TEST_F(FeederTest, BytesWhereASurfaceWasLentCountAsCpuFallback) {
  FakeDaemon daemon(folder_.socket(), testing::Drain::none);
  const auto clock = held_at(100s);
  auto feeder = make(clock);
  const auto frame = solid(kW, kH, 0, 0, 0);
  ASSERT_NE(feeder.acquire_surface(kW, kH), nullptr);
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 0);  // arms the statistics ticker
  clock->advance(1500ms);
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 0);
  ASSERT_EQ(lines_.count("camstats "), 1);
  for (const auto& line : lines_.lines()) {
    if (line.starts_with("camstats ")) {
      EXPECT_EQ(line,
                "camstats pushed=2 enq=1 drop=0 restarts=0 no_surface=0 ring_failed=0 cpu_fallback=2 "
                "compose_to_enq_ms avg=0.00 max=0.00");
    }
  }
}

TEST_F(FeederTest, AQueueFullForASecondIsReopened) {
  FakeDaemon daemon(folder_.socket(), testing::Drain::none);
  const auto clock = held_at(10s);
  auto feeder = make(clock);
  const auto frame = solid(kW, kH, 0, 0, 0);
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 0);
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 0);
  clock->advance(500ms);
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 1);  // full, not for long yet
  EXPECT_EQ(lines_.count("close: queue stalled"), 0);
  clock->advance(500ms);  // 1.0 s since the last frame went in
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 1);
  EXPECT_EQ(lines_.count("close: queue stalled"), 1);
  EXPECT_EQ(lines_.count("open device="), 2);
  EXPECT_EQ(daemon.writers(), 2);
  // The new connection's queue is empty again.
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 0);
}

// The daemon takes every frame but keeps its surface, as readers that
// stopped reading would: once the six surfaces are out, frames drop although
// the queue is never full, and a second of that reconnects all the same.
TEST_F(FeederTest, FramesDroppingForASecondReconnectAlsoWithTheQueueEmpty) {
  FakeDaemon daemon(folder_.socket(), testing::Drain::keepSurfaces);
  const auto clock = held_at(10s);
  auto feeder = make(clock);
  const auto frame = solid(kW, kH, 0, 0, 0);
  for (std::size_t i = 0; i < camcore::SurfaceRing::depth; ++i) {
    EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 0);
    ASSERT_TRUE(daemon.received(i + 1));
  }
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 1);  // every surface is out
  EXPECT_EQ(lines_.count("close: queue stalled"), 0);
  clock->advance(1s);
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 1);
  EXPECT_EQ(lines_.count("close: queue stalled"), 1);
  EXPECT_EQ(daemon.writers(), 2);
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 0);
}

TEST_F(FeederTest, ARestartedDaemonGetsTheNextFrames) {
  auto feeder = make();
  const auto red = solid(kW, kH, 0, 0, 255);
  {
    Lensport first(folder_.path());
    ASSERT_TRUE(first.answering());
    EXPECT_EQ(feeder.push_bgra(red.data(), kW, kH, kW * 4, 0), 0);
  }
  EXPECT_EQ(feeder.push_bgra(red.data(), kW, kH, kW * 4, 0), -1);
  EXPECT_EQ(lines_.count("close: device list changed"), 1);
  Lensport second(folder_.path());
  ASSERT_TRUE(second.answering());
  auto reader = camcore::SourceReader::connect(folder_.socket());
  ASSERT_TRUE(reader) << reader.error();
  EXPECT_TRUE(reader_sees(*reader, 0, 0, 255, [&] { (void)feeder.push_bgra(red.data(), kW, kH, kW * 4, 0); }));
  EXPECT_EQ(feeder.last_error(), "");
  EXPECT_EQ(lines_.count("first frame 1080x1920"), 2);
}

TEST_F(FeederTest, FramesWithoutTimeLandOnTheGridAndGivenTimesAreKept) {
  FakeDaemon daemon(folder_.socket(), testing::Drain::full);
  const auto clock = held_at(1000s);
  auto feeder = make(clock);
  const auto frame = solid(kW, kH, 0, 0, 0);
  const auto a_little_late =
      std::chrono::duration_cast<base::Clock::Duration>(std::chrono::duration<double>(1.0 / 30 + 0.004));
  // Each frame is taken before the next comes, so that none finds the queue full.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 0), 0);
    ASSERT_TRUE(daemon.received(i + 1));
    clock->advance(a_little_late);  // still one grid step
  }
  EXPECT_EQ(feeder.push_bgra(frame.data(), kW, kH, kW * 4, 123456789), 0);
  ASSERT_TRUE(daemon.received(4));
  const auto times = daemon.times();
  ASSERT_EQ(times.size(), 4u);
  EXPECT_NEAR(static_cast<double>(times[1] - times[0]), 1e9 / 30, 2);
  EXPECT_NEAR(static_cast<double>(times[2] - times[1]), 1e9 / 30, 2);
  EXPECT_EQ(times[3], 123456789u);
}

}  // namespace
}  // namespace camhost
