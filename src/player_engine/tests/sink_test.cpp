/*
 * Checks two wrappers around a camera sink by placing a fake sink inside them and reading the log
 * it shares with the test. The retry sink drops its inner sink on a failed push, answers with
 * success while it has none, and tries to reopen on a push or idle call once two seconds have
 * passed since the loss. The tee sink passes everything on and hands byte frames, with a time
 * stamp, to a sender as well; when it is off or has no sender, the inner sink comes back
 * unwrapped. Time comes from a held clock, so the waits are exact and cost nothing.
 */
#include <gtest/gtest.h>

#include "fakes.hpp"
#include "player_engine/sink/retry_sink.hpp"
#include "player_engine/sink/tee_sink.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"

namespace player_engine {
namespace {

using namespace std::chrono_literals;
using testing::FakeSink;
using testing::FakeSinkOptions;
using testing::SinkLog;

// Sixteen bytes are 2 × 2 pixels of four bytes, the size `kFrame` states. `kFrame` is built from
// this vector, so the vector has to be defined first.
const std::vector<std::uint8_t> kBytes(16, 1);
const vcam_core::SinkFrame kFrame{kBytes, 2, 2, vcam_core::PixelFormat::Bgra};

// A retry sink on a held clock whose reopen calls are counted and answered by `reopen_ok`.
struct RetryFixture : ::testing::Test {
  std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving();
  std::shared_ptr<player::setup::CameraCtl> ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  std::shared_ptr<SinkLog> log = std::make_shared<SinkLog>();
  // Counts attempts, so a reopen that fails is counted too.
  int reopens = 0;
  bool reopen_ok = true;

  // Sets `sink_open` to match the sink handed in, as the state before any loss. The reopen
  // callback captures the fixture, so the returned sink must not outlive it.
  RetrySink make(SinkPtr inner) {
    ctl->sink_open.store(inner != nullptr);
    return RetrySink(
        std::move(inner),
        [this]() -> std::expected<SinkPtr, std::string> {
          ++reopens;
          if (!reopen_ok) return std::unexpected(std::string("still gone"));
          return std::make_unique<FakeSink>(log);
        },
        ctl, clock, clock->now());
  }
  // Fails only as the options say; with none of the failure texts set it is a working sink. All
  // fakes made here write to the same log, so its counts run across a reopen.
  SinkPtr failing(FakeSinkOptions options) { return std::make_unique<FakeSink>(log, std::move(options)); }
};

// One failed push has four effects to check: a single log line, the inner error given to the
// caller, the shared flag cleared, and the inner sink destroyed and not merely set aside.
TEST_F(RetryFixture, AFailedPushDropsTheSinkReportsOnceAndGivesTheError) {
  RetrySink sink = make(failing({.fail_push = "camera gone: socket closed"}));
  test_support::LogLines logged;
  auto pushed = sink.push(kFrame);
  EXPECT_EQ(logged.take(), "camera sink lost, reopening: camera gone: socket closed\n");
  ASSERT_FALSE(pushed);
  EXPECT_EQ(pushed.error(), "camera gone: socket closed");
  EXPECT_FALSE(sink.has_inner());
  EXPECT_FALSE(ctl->sink_open.load());
  EXPECT_TRUE(log->dropped.load());
}

// The limit is inclusive: at 1,900 ms nothing is tried, at exactly 2,000 ms one reopen is. Both a
// push and an idle call can set it off, and each is run with a reopen that works and one that
// fails.
TEST_F(RetryFixture, ReopensOnlyOnceTwoSecondsHavePassedSinceTheLoss) {
  struct Case {
    bool reopen_ok;
    bool idle;  // the loop is idle and tells the sink so instead of pushing
    // What `sink_open` must hold after the attempt: true only if the reopen gave a sink.
    bool flag_after;
  };
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, true},
                       Case{false, true, false}}) {
    SCOPED_TRACE(::testing::Message() << "reopen_ok " << c.reopen_ok << " idle " << c.idle);
    reopens = 0;
    reopen_ok = c.reopen_ok;
    RetrySink sink = make(failing({.fail_push = "lost"}));
    test_support::LogLines logged;
    (void)sink.push(kFrame);
    (void)logged.take();
    const auto poke = [&] { return c.idle ? sink.set_idle() : sink.push(kFrame); };

    clock->sleep_for(1900ms, {});
    // Without a sink the call is swallowed and counts as success. It does not start the wait again
    // either, or the attempt 100 ms later would not come.
    EXPECT_TRUE(poke());  // without a reopen
    EXPECT_EQ(reopens, 0);
    clock->sleep_for(100ms, {});
    (void)logged.take();
    // Succeeds even if the reopen fails, so a missing camera does not reach the loop as a new
    // error.
    EXPECT_TRUE(poke());
    EXPECT_EQ(logged.take(), "");  // a failed reopen stays silent
    EXPECT_EQ(reopens, 1);
    EXPECT_EQ(ctl->sink_open.load(), c.flag_after);
    EXPECT_EQ(sink.has_inner(), c.reopen_ok);
  }
}

// A loss through a surface starts the same two-second wait as one through bytes, so the push one
// second later succeeds without an attempt.
TEST_F(RetryFixture, AFailedSurfacePushDropsTheSinkAndTheNextPushWaits) {
  RetrySink sink = make(failing({.takes_surfaces = true, .fail_surface = "surface refused"}));
  test_support::LogLines logged;
  EXPECT_FALSE(sink.push_surface(sink.acquire_surface()));
  EXPECT_EQ(logged.take(), "camera sink lost, reopening: surface refused\n");
  EXPECT_FALSE(ctl->sink_open.load());
  clock->sleep_for(1s, {});
  EXPECT_TRUE(sink.push(kFrame));
  EXPECT_EQ(reopens, 0);
  EXPECT_TRUE(sink.push_surface(nullptr));  // without a sink: success, and no reopen
  EXPECT_EQ(reopens, 0);
}

// The format must have an answer even with no sink to ask; here it is Nv12. No surface is offered,
// which leaves the caller with byte frames.
TEST_F(RetryFixture, WithoutASinkItAnswersForTheMissingCamera) {
  RetrySink sink = make(nullptr);
  EXPECT_EQ(sink.name(), "no camera");
  EXPECT_EQ(sink.format(), vcam_core::PixelFormat::Nv12);
  EXPECT_FALSE(sink.paced());
  EXPECT_FALSE(sink.takes_surfaces());
  EXPECT_EQ(sink.acquire_surface(), nullptr);
  EXPECT_TRUE(sink.set_idle());
  EXPECT_EQ(log->idle_count(), 0);
}

// Bgra differs from the Nv12 given without a sink, so this answer can only come from the inner
// one.
TEST_F(RetryFixture, PassesEverythingOnWhileTheSinkWorks) {
  RetrySink sink = make(failing({.format = vcam_core::PixelFormat::Bgra, .paced = true, .takes_surfaces = true}));
  EXPECT_EQ(sink.name(), "fake");
  EXPECT_EQ(sink.format(), vcam_core::PixelFormat::Bgra);
  EXPECT_TRUE(sink.paced());
  EXPECT_TRUE(sink.takes_surfaces());
  EXPECT_NE(sink.acquire_surface(), nullptr);
  EXPECT_TRUE(sink.push(kFrame));
  EXPECT_TRUE(sink.set_idle());
  EXPECT_EQ(log->push_count(), 1u);
  EXPECT_EQ(log->idle_count(), 1);
  EXPECT_TRUE(ctl->sink_open.load());
}

// Off are an unset or empty value, "0", "false" in any case, and a byte that is not valid UTF-8.
// The other words tried switch it on, even "no" and "00".
TEST(ZqlinkTap, EnableValues) {
  struct Case {
    const char* value;
    bool on;
  };
  for (const Case c : {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"false", false},
                       Case{"FALSE", false}, Case{"False", false}, Case{"\xff", false}, Case{"1", true},
                       Case{"yes", true}, Case{"no", true}, Case{"00", true}}) {
    EXPECT_EQ(zqlink_tap::enabled(c.value), c.on) << (c.value ? c.value : "unset");
  }
}

// The two vectors grow together, so the same index in both belongs to the same frame. Size and
// pixels are not kept.
struct RecordingSender final : zqlink_tap::FrameSender {
  std::vector<std::uint64_t> stamps;
  std::vector<bool> bgra;
  void send(bool is_bgra, std::uint32_t, std::uint32_t, std::uint64_t stamp, std::span<const std::uint8_t>) override {
    stamps.push_back(stamp);
    bgra.push_back(is_bgra);
  }
};

TEST(TeeSink, CopiesByteFramesWithTheirTimeButNotSurfaces) {
  auto log = std::make_shared<SinkLog>();
  auto sender = std::make_shared<RecordingSender>();
  const std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving();
  SinkPtr tee = zqlink_tap::TeeSink::wrap_with(std::make_unique<FakeSink>(log, FakeSinkOptions{.takes_surfaces = true}),
                                               "1", [&] { return sender; }, clock);
  // 1,234,567 ns divided by 100 is 12,345.67, and the part after the point is dropped.
  clock->sleep_for(std::chrono::nanoseconds(1'234'567), {});
  EXPECT_TRUE(tee->push(kFrame));
  EXPECT_TRUE(tee->push_surface(tee->acquire_surface()));
  // One stamp after two pushes: the surface reached the inner sink but was not copied to the
  // sender.
  ASSERT_EQ(sender->stamps.size(), 1u);
  EXPECT_EQ(sender->stamps[0], 12'345u);  // whole 100 ns units, rounded down
  EXPECT_TRUE(sender->bgra[0]);
  EXPECT_EQ(log->push_count(), 1u);
  EXPECT_EQ(log->surface_pushes, 1);
}

TEST(TeeSink, TheSinkComesBackUnwrappedWhenOffOrWithoutASender) {
  auto log = std::make_shared<SinkLog>();
  for (const auto& [value, has_sender] : {std::pair{"0", true}, std::pair{"1", false}}) {
    auto inner = std::make_unique<FakeSink>(log);
    // Taken before the move, since `inner` is null afterwards. An equal address proves that no
    // wrapper was put around the sink.
    auto* raw = inner.get();
    SinkPtr out = zqlink_tap::TeeSink::wrap_with(
        std::move(inner), value,
        [&]() -> std::shared_ptr<zqlink_tap::FrameSender> {
          return has_sender ? std::make_shared<RecordingSender>() : nullptr;
        },
        test_support::HeldClock::moving());
    EXPECT_EQ(out.get(), raw) << value;
  }
}

}  // namespace
}  // namespace player_engine
