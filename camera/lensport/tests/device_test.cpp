/*
 * Runs a Device on the test's own thread: a test queues frames, calls consume or idleTick itself,
 * then checks what the device sent, counted and logged. Frames enter through put and leave through
 * the device's callback, which appends each one with its time to sent_. That list plays the part
 * of the readers, since the leases in it keep surfaces in use until a test drops them. Time comes
 * from a held clock that the tests move by hand, so limits such as the standby delay are met
 * exactly. Order matters: a source must be started for frames to be sent on, and a stopped sink
 * accepts none.
 */
#include "lensport/device.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "test_support.hpp"
#include "test_support/held_clock.hpp"

namespace lensport {
namespace {

using namespace lensport::testing;

struct Sent {
  camcore::SurfaceLease surface;
  double at;
};

class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest() { remake(std::nullopt); }
  // Runs before any member is destroyed, so nothing logged while the device goes away can reach
  // logs_ through the sink.
  ~DeviceTest() override { base::remove_log_sink(sink_); }

  void remake(std::optional<std::filesystem::path> card) {
    // The new device is built before the old one is destroyed. Its callback captures the fixture
    // and keeps a copy of the lease, so a sent surface stays held after the callback returns.
    device_ = std::make_unique<Device>(DeviceOptions{
        clock_, std::move(card), [this](const camcore::SurfaceLease& s, double at) { sent_.push_back({s, at}); }});
  }

  // Puts a frame into the sink queue; `taken` counts frames leaving it.
  bool put(camcore::SurfaceLease surface, std::optional<double> time = std::nullopt) {
    SinkSample sample{std::move(surface), time, [this] { ++taken_; }};
    return device_->enqueue(sample);
  }

  long count_logs(std::string_view prefix) const {
    long n = 0;
    // Each line begins with its level, as the sink below writes it, so a prefix has to start with
    // "info " or "error ".
    for (const auto& line : logs_) n += line.starts_with(prefix);
    return n;
  }

  // The held time in seconds, as the device reads it.
  double now() const { return camcore::monotonic_seconds(*clock_); }
  // Moves the held time on to `seconds`.
  void move_to(double seconds) {
    // Rounds the absolute time to the nearest nanosecond instead of truncating it. Sums such as
    // 101.49 + 0.01 may fall a hair under 101.5 as doubles, and truncation could then leave the
    // clock one nanosecond short of a limit.
    const auto at = std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    clock_->advance(at - clock_->now().time_since_epoch());
  }
  void move_by(double seconds) { move_to(now() + seconds); }

  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>(
      test_support::HeldClock::Sleeps::wait_for_test, test_support::HeldClock::Instant{std::chrono::seconds(100)});
  std::vector<std::string> logs_;
  // Declared after logs_, because the callback writes into it and may run as soon as it is
  // registered.
  base::LogSinkId sink_ = base::add_log_sink([this](base::LogLevel level, std::string_view text) {
    logs_.push_back(std::string(base::log_level_text(level)) + " " + std::string(text));
  });
  std::unique_ptr<Device> device_;
  std::vector<Sent> sent_;
  int taken_ = 0;
};

TEST_F(DeviceTest, FrameInActiveFormatIsServedItself) {
  device_->startSource();
  device_->startSink();
  auto frame = filled_surface(1080, 1920, kTeal);
  ASSERT_TRUE(put(frame));
  device_->consume();
  ASSERT_EQ(sent_.size(), 1U);
  // Comparing pointers proves that the reader gets the producer's own surface, not a copy with the
  // same pixels.
  EXPECT_EQ(sent_[0].surface.get(), frame.get());
  EXPECT_EQ(device_->stats().scaled, 0);
  EXPECT_EQ(count_logs("info first frame 1080x1920 served as 1080x1920"), 1);
  EXPECT_EQ(device_->readerCounts().live, 1U);
  EXPECT_EQ(device_->readerCounts().frames, 1U);
}

struct LetterboxCase {
  long format;
  long srcWidth, srcHeight;
  long axis;  // 0: bars left and right, 1: bars above and below
  long start, end;  // the picture spans [start, end) on that axis
};

class LetterboxTest : public DeviceTest, public ::testing::WithParamInterface<LetterboxCase> {};

TEST_P(LetterboxTest, ScaledWithBlackBars) {
  const auto c = GetParam();
  device_->setActiveFormatIndex(c.format);
  device_->startSource();
  device_->startSink();
  ASSERT_TRUE(put(filled_surface(c.srcWidth, c.srcHeight, kTeal)));
  device_->consume();
  ASSERT_EQ(sent_.size(), 1U);
  const auto& out = *sent_[0].surface;
  const auto format = camcore::CamFormats::all[c.format];
  ASSERT_EQ(out.width(), format.width);
  ASSERT_EQ(out.height(), format.height);
  EXPECT_EQ(device_->stats().scaled, 1);
  const long length = c.axis == 0 ? out.width() : out.height();
  auto at = [&](long i) { return c.axis == 0 ? pixel_is(out, i, out.height() / 2, kTeal) : pixel_is(out, out.width() / 2, i, kTeal); };
  auto black = [&](long i) { return c.axis == 0 ? pixel_is(out, i, out.height() / 2, kBlack) : pixel_is(out, out.width() / 2, i, kBlack); };
  // Checking the pixels on both sides of each edge, start - 1 against start and end - 1 against
  // end, fixes the picture's place to the pixel and rules out blended edges.
  for (long i : {0L, c.start - 1, c.end, length - 1}) EXPECT_TRUE(black(i)) << i;
  for (long i : {c.start, (c.start + c.end) / 2, c.end - 1}) EXPECT_TRUE(at(i)) << i;
  if (c.axis == 0) {
    EXPECT_EQ(first_change(out, out.height() / 2, 0), c.start);
  }
}

// The spans have even starts and even lengths. For 1080x1920 in 1920x1080 the exact width is 1080
// * 1080 / 1920 = 607.5, taken as 606; centring gives (1920 - 606) / 2 = 657, taken as 656, so the
// end is 656 + 606 = 1262. In 1280x720 the width 405 becomes 404 and starts at 438.
INSTANTIATE_TEST_SUITE_P(Formats, LetterboxTest,
                         ::testing::Values(LetterboxCase{2, 1080, 1920, 0, 656, 1262},
                                           LetterboxCase{1, 1080, 1920, 0, 438, 842},
                                           LetterboxCase{0, 1920, 1080, 1, 656, 1262}));

TEST_F(DeviceTest, NewestFrameWins) {
  device_->startSource();
  device_->startSink();
  auto older = filled_surface(1080, 1920, kBlack);
  auto newer = filled_surface(1080, 1920, kTeal);
  std::weak_ptr<camcore::SharedSurface> older_watch = older;
  // Moved in, so that the test keeps no lease of its own and the weak pointer can expire; the
  // newer frame is copied because its address is compared later.
  ASSERT_TRUE(put(std::move(older)));
  ASSERT_TRUE(put(newer));
  EXPECT_FALSE(put(filled_surface(1080, 1920, kTeal))) << "the sink queue holds two";
  device_->consume();
  // The skipped frame counts as taken too: the producer is told about every frame that leaves the
  // queue, served or not.
  EXPECT_EQ(taken_, 2);
  EXPECT_TRUE(older_watch.expired()) << "the skipped frame is let go at once";
  ASSERT_EQ(sent_.size(), 1U);
  EXPECT_EQ(sent_[0].surface.get(), newer.get());
  const auto& s = device_->stats();
  EXPECT_EQ(std::tuple(s.consumed, s.skipped, s.served), std::tuple(2L, 1L, 1L));
}

TEST_F(DeviceTest, WithoutReadersFramesOnlyProveLife) {
  device_->startSink();
  ASSERT_TRUE(put(filled_surface(1080, 1920, kTeal)));
  device_->consume();
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(device_->stats().consumed, 1);
  EXPECT_EQ(device_->readerCounts().frames, 0U);
  device_->startSource();
  // Just under the 1.5 s limit, counted from a frame that was consumed before any reader existed.
  move_by(1.4);
  device_->idleTick();
  EXPECT_TRUE(sent_.empty()) << "the producer is live: no standby yet";
}

TEST_F(DeviceTest, StandbyAfterOneAndAHalfSecondsOrAtOnceWhenStopped) {
  device_->startSource();
  device_->startSink();
  device_->idleTick();
  ASSERT_EQ(sent_.size(), 1U) << "no producer yet: standby";
  ASSERT_TRUE(put(filled_surface(1080, 1920, kTeal)));
  device_->consume();
  ASSERT_EQ(sent_.size(), 2U);
  move_by(1.49);
  device_->idleTick();
  EXPECT_EQ(sent_.size(), 2U);
  // Brings the frame's age to exactly 1.5 s, which already counts as stale.
  move_by(0.01);
  device_->idleTick();
  ASSERT_EQ(sent_.size(), 3U);
  EXPECT_EQ(device_->readerCounts().frames, 3U);
  // Standby cards count as frames but not as live ones: two cards and one producer frame make
  // three.
  EXPECT_EQ(device_->readerCounts().live, 1U);
  EXPECT_FALSE(pixel_is(*sent_[2].surface, 0, 0, kTeal));

  // The producer comes back, then stops its sink: standby without waiting.
  ASSERT_TRUE(put(filled_surface(1080, 1920, kTeal)));
  device_->consume();
  device_->idleTick();
  EXPECT_EQ(sent_.size(), 4U);
  device_->stopSink();
  device_->idleTick();
  EXPECT_EQ(sent_.size(), 5U);
  EXPECT_FALSE(put(filled_surface(1080, 1920, kTeal))) << "a stopped sink takes nothing";
}

TEST_F(DeviceTest, PresentationTimesFollowFreshProducerTimes) {
  device_->startSource();
  device_->startSink();
  auto serve = [&](std::optional<double> time) {
    EXPECT_TRUE(put(filled_surface(1080, 1920, kTeal), time));
    device_->consume();
    return sent_.back().at;
  };
  EXPECT_DOUBLE_EQ(serve(now() - 0.2), now() - 0.2);
  // A time 0.6 s old is too stale to keep, so the current time replaces it, while 0.2 s old was
  // passed through.
  EXPECT_DOUBLE_EQ(serve(now() - 0.6), now());
  // Without this step, 99.9 s would come before the 100 s already sent. At 101 s the first frame
  // keeps 100.9, and repeating that time gives 100.901, so times still increase.
  move_by(1);
  const double first = serve(now() - 0.1);
  EXPECT_DOUBLE_EQ(serve(now() - 0.1), first + 0.001);
}

TEST_F(DeviceTest, StatisticsLineOncePerSecondWhileActive) {
  device_->startSource();
  for (int i = 0; i <= 60; ++i) {
    move_to(100 + i / 30.0);
    device_->idleTick();
    // Without this the held frames would reach the limit of six and standby would stop, spoiling
    // the count of 30 per second.
    sent_.clear();  // the reader lets each frame go
  }
  ASSERT_EQ(count_logs("info extstats"), 2) << ::testing::PrintToString(logs_);
  EXPECT_EQ(logs_.back(),
            "info extstats consumed=0 served=0 skipped=0 standby=30 scaled=0 clients=1 enq_to_serve_ms avg=0.00 max=0.00");

  // Producer frames bring their latency into the line (the standby frame is
  // the one sent by the tick at 102 s after its line).
  device_->startSink();
  move_to(102.5);
  // Stamped 10 ms before the held time of 102.5 s, which is the latency the line must show; with a
  // single frame, average and maximum are equal.
  ASSERT_TRUE(put(filled_surface(1080, 1920, kTeal), 102.49));
  device_->consume();
  move_to(103.0);
  device_->idleTick();
  ASSERT_EQ(count_logs("info extstats"), 3);
  EXPECT_EQ(logs_.back(),
            "info extstats consumed=1 served=1 skipped=0 standby=1 scaled=0 clients=1 enq_to_serve_ms avg=10.00 max=10.00");
}

TEST_F(DeviceTest, FallbackCardDrawnOncePerFormat) {
  device_->startSource();
  // Each format is ticked twice, and the missing card is still reported once in total, not once
  // per tick or per format.
  for (long format : {0L, 0L, 2L, 2L}) {
    device_->setActiveFormatIndex(format);
    device_->idleTick();
  }
  EXPECT_EQ(count_logs("error standby card missing from the bundle, drawing the fallback"), 1);
  ASSERT_EQ(sent_.size(), 4U);
  EXPECT_EQ(sent_[1].surface->width(), 1080);
  EXPECT_EQ(sent_[3].surface->width(), 1920);
  EXPECT_TRUE(pixel_is(*sent_[3].surface, 0, 0, {camcore::Brand::background.b, camcore::Brand::background.g,
                                                 camcore::Brand::background.r}));
}

TEST_F(DeviceTest, StandbySurfaceIsDrawnOnceThenSentAsItIs) {
  device_->startSource();
  device_->idleTick();
  ASSERT_EQ(sent_.size(), 1U);
  camcore::SurfaceLease first = sent_[0].surface;
  EXPECT_TRUE(pixel_is(*first, 0, 0, {camcore::Brand::background.b, camcore::Brand::background.g,
                                      camcore::Brand::background.r}));
  first->data()[0] = 0x5a;  // a mark that drawing the card again would wipe out
  sent_.clear();            // the reader lets the frame go
  // Both leases must go, this one and the one in sent_, or the surface would still be in use at
  // the next tick.
  first.reset();

  for (int tick = 0; tick < 3; ++tick) {
    device_->idleTick();
    ASSERT_EQ(sent_.size(), 1U);
    EXPECT_EQ(sent_[0].surface->data()[0], 0x5a) << "tick " << tick << " drew the card again";
    sent_.clear();
  }
  EXPECT_EQ(device_->readerCounts().frames, 4U);
}

TEST_F(DeviceTest, DesignedCardIsServedWhenPresent) {
  CameraFolder folder;
  const auto card = folder.path() / "standby.bgra";
  std::string bytes(camcore::StandbyCard::byteCount, '\0');
  for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i] = 7, bytes[i + 1] = 8, bytes[i + 2] = 9;
  // The temporary stream closes at the end of this statement, so the whole card is on disk before
  // the new device is made.
  std::ofstream(card, std::ios::binary) << bytes;
  remake(card);
  device_->startSource();
  device_->idleTick();
  ASSERT_EQ(sent_.size(), 1U);
  EXPECT_TRUE(pixel_is(*sent_[0].surface, 540, 960, {7, 8, 9}));
  EXPECT_EQ(count_logs("error standby"), 0);
}

TEST_F(DeviceTest, StandbyWaitsWhileReadersHoldSixFrames) {
  device_->startSource();
  for (int i = 0; i < 7; ++i) device_->idleTick();
  EXPECT_EQ(sent_.size(), 6U);
  // Dropping one lease leaves five held, so the next tick may send again and the count returns to
  // six.
  sent_.erase(sent_.begin());
  device_->idleTick();
  EXPECT_EQ(sent_.size(), 6U);
}

TEST_F(DeviceTest, NonBgraFramesAreDroppedButKeepStandbyAway) {
  device_->startSource();
  device_->startSink();
  for (int i = 0; i < 2; ++i) {
    // The queue accepts the frame whatever its pixel format; it is refused only in consume, which
    // logs an error for each one.
    ASSERT_TRUE(put(filled_surface(1080, 1920, kTeal, 0x3231564e)));
    device_->consume();
  }
  device_->idleTick();
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(count_logs("error sink frame is not BGRA, dropped"), 2);
}

TEST_F(DeviceTest, FormatSwitchAppliesToFramesAndStandby) {
  device_->startSource();
  device_->startSink();
  // Valid indexes are 0 to 2. A rejected index is logged and leaves the active format as it was.
  for (long bad : {3L, -1L}) device_->setActiveFormatIndex(bad);
  EXPECT_EQ(count_logs("error rejected format index 3"), 1);
  EXPECT_EQ(count_logs("error rejected format index -1"), 1);
  EXPECT_EQ(device_->activeFormatIndex(), 0);
  device_->setActiveFormatIndex(1);
  ASSERT_TRUE(put(filled_surface(1080, 1920, kTeal)));
  device_->consume();
  // Past the 1.5 s limit, so the second frame sent is the standby card, which must have the new
  // size as well.
  move_by(2);
  device_->idleTick();
  ASSERT_EQ(sent_.size(), 2U);
  for (const auto& s : sent_) EXPECT_EQ(std::pair(s.surface->width(), s.surface->height()), std::pair(1280L, 720L));
}

TEST_F(DeviceTest, ReaderCountNeverBelowZero) {
  device_->startSource();
  device_->startSource();
  EXPECT_EQ(device_->readerCounts().clients, 2);
  for (int i = 0; i < 3; ++i) device_->stopSource();
  EXPECT_EQ(device_->readerCounts().clients, 0);
  // The third stop finds the count at zero and leaves it there, yet still logs its line, hence two
  // lines with clients=0.
  EXPECT_EQ(count_logs("info source close clients=0"), 2);
}

}  // namespace
}  // namespace lensport
