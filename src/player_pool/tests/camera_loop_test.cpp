// The source thread of one camera slot, on a held clock: pauses between
// attempts, the grace period, the statuses it reports, and stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>

#include "base/panic.hpp"
#include "base/thread.hpp"
#include "player_pool/pool_loop.hpp"
#include "test_support.hpp"
#include "test_support/held_clock.hpp"

namespace player_pool {
namespace {

using namespace std::chrono_literals;
using player_pool::testing::eventually;
using player_pool::testing::solid_frame;
using player_pool::testing::StatusLog;
using player::setup::CameraFault;
using FrameResult = std::expected<std::optional<vcam_core::DecodedFrame>, CameraError>;

// A source whose frames come from a function; counts recycled buffers.
class ScriptSource final : public CameraSource {
 public:
  ScriptSource(std::function<FrameResult()> next, std::shared_ptr<std::atomic<int>> recycled,
               std::shared_ptr<std::atomic<bool>> alive)
      : next_(std::move(next)), recycled_(std::move(recycled)), alive_(std::move(alive)) {
    alive_->store(true);
  }
  ~ScriptSource() override { alive_->store(false); }
  FrameResult next_frame() override { return next_(); }
  void recycle(std::vector<std::uint8_t>) override { ++*recycled_; }

 private:
  std::function<FrameResult()> next_;
  std::shared_ptr<std::atomic<int>> recycled_;
  std::shared_ptr<std::atomic<bool>> alive_;
};

class CameraLoop : public ::testing::Test {
 protected:
  using Attempt = std::function<std::expected<SourcePtr, CameraError>(int attempt)>;

  void start(Attempt attempt, Timing timing = {.tick = 20ms, .grace = 12s, .silence = 30ms, .stop_wait = 300ms}) {
    attempt_ = std::move(attempt);
    run_.opener = [this](const CameraKey&) {
      std::lock_guard lock(mutex_);
      opens_.push_back(clock_->now());
      return attempt_(static_cast<int>(opens_.size()) - 1);
    };
    run_.timing = timing;
    auto thread = base::spawn_thread("camera-source", [this] { camera_loop(run_); });
    ASSERT_TRUE(thread);
    thread_ = std::move(*thread);
  }
  void TearDown() override {
    stop_.request_stop();
    if (thread_.joinable()) thread_.join();
  }

  std::size_t open_count() {
    std::lock_guard lock(mutex_);
    return opens_.size();
  }
  // Seconds between consecutive opens, on the held clock.
  std::vector<double> pauses() {
    std::lock_guard lock(mutex_);
    std::vector<double> out;
    for (std::size_t i = 1; i < opens_.size(); ++i)
      out.push_back(std::chrono::duration<double>(opens_[i] - opens_[i - 1]).count());
    return out;
  }
  SourcePtr source(std::function<FrameResult()> next) {
    return std::make_unique<ScriptSource>(std::move(next), recycled_, alive_);
  }
  static std::expected<SourcePtr, CameraError> fail(std::string text) {
    return std::unexpected(CameraError{std::nullopt, std::move(text)});
  }

  std::shared_ptr<base::Clock> clock_ = test_support::HeldClock::moving();
  std::stop_source stop_;
  std::shared_ptr<player::setup::CameraCtl> ctl_ = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  StatusLog log_{*ctl_};
  SourceRun run_{
      .opener = {},
      .ctl = ctl_,
      .latest = std::make_shared<player_engine::LatestCamera>(),
      .shown = std::make_shared<std::atomic<bool>>(true),
      .status = std::make_shared<player_engine::Locked<player::setup::CameraStatus>>(),
      .stop = stop_.get_token(),
      .player_stop = {},
      .clock = clock_,
      .key = std::string("cam"),
      .timing = {},
  };
  std::shared_ptr<std::atomic<int>> recycled_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
  std::mutex mutex_;
  std::vector<base::Clock::Instant> opens_;
  Attempt attempt_;
};

TEST_F(CameraLoop, PausesGrowToTenSecondsAndFailuresShowAfterTheGrace) {
  start([](int) { return fail("no luck"); });
  ASSERT_TRUE(eventually([&] { return open_count() >= 7; }));
  stop_.request_stop();
  thread_.join();
  const auto waits = pauses();
  ASSERT_GE(waits.size(), 6u);
  EXPECT_EQ(std::vector<double>(waits.begin(), waits.begin() + 6), (std::vector<double>{1, 2, 4, 8, 10, 10}));
  // Attempts at 0, 1, 3 and 7 s fail within the 12 s grace; the one at 15 s shows.
  EXPECT_EQ(log_.seen(), (std::vector<std::string>{testing::kOpening, R"({"state":"failed","message":"no luck"})"}));
  EXPECT_FALSE(run_.latest->active.load());
}

struct FaultCase {
  CameraFault fault;
  const char* shown;
};

class CameraLoopFault : public CameraLoop, public ::testing::WithParamInterface<FaultCase> {};

// Not connected and blocked show at once; busy waits out the grace.
TEST_P(CameraLoopFault, ShowsAsTheGraceRuleSays) {
  const FaultCase c = GetParam();
  start([&](int) -> std::expected<SourcePtr, CameraError> { return std::unexpected(CameraError::of(c.fault)); });
  ASSERT_TRUE(eventually([&] { return open_count() >= 2; }));
  EXPECT_EQ(log_.last(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Faults, CameraLoopFault,
                         ::testing::Values(FaultCase{CameraFault::NotConnected, R"({"state":"not_connected"})"},
                                           FaultCase{CameraFault::Blocked, R"({"state":"blocked"})"},
                                           FaultCase{CameraFault::Busy, testing::kOpening}));

TEST_F(CameraLoop, AFailureAfterPicturesShowsAtOnceAndPausesStartAgainAtOneSecond) {
  auto frames = std::make_shared<std::atomic<int>>(0);
  start([&, frames](int attempt) -> std::expected<SourcePtr, CameraError> {
    if (attempt > 0) return fail("gone");
    return source([frames]() -> FrameResult {
      if (++*frames > 3) return std::unexpected(CameraError{std::nullopt, "unplugged"});
      std::this_thread::sleep_for(10ms);
      return std::optional(solid_frame(200, 200, 200));
    });
  });
  ASSERT_TRUE(eventually([&] { return open_count() >= 3; }));
  stop_.request_stop();
  thread_.join();
  const auto waits = pauses();
  EXPECT_EQ(waits[0], 1);
  EXPECT_EQ(waits[1], 2);
  // "gone" falls within the grace that the pictures started again.
  EXPECT_EQ(log_.seen(), (std::vector<std::string>{testing::kOpening, testing::kLive,
                                                   R"({"state":"failed","message":"unplugged"})", testing::kOpening}));
  EXPECT_EQ(*recycled_, 2) << "each replaced frame went back to its source";
  EXPECT_FALSE(alive_->load()) << "the source was dropped with its session";
}

TEST_F(CameraLoop, ASetUpChangeEndsThePauseAndResetsIt) {
  // The time moves only when the test moves it.
  auto held = std::make_shared<test_support::HeldClock>();
  clock_ = run_.clock = held;
  start([](int) { return fail("no luck"); });
  ASSERT_TRUE(held->wait_sleeping());
  EXPECT_EQ(open_count(), 1u) << "waiting out the pause";
  ctl_->devices_changed();
  ASSERT_TRUE(held->wake());
  ASSERT_TRUE(eventually([&] { return open_count() == 2; }));
  const double step = std::chrono::duration<double>(run_.timing.tick).count();
  EXPECT_DOUBLE_EQ(pauses().at(0), step) << "the change ended the pause at its next look";
  while (open_count() < 3) ASSERT_TRUE(held->wake());
  EXPECT_DOUBLE_EQ(pauses().at(1), 1) << "the pause started again from one second";
}

TEST_F(CameraLoop, BlackFramesShowOpeningDuringTheGraceThenNoSignalUntilAPicture) {
  auto bright = std::make_shared<std::atomic<bool>>(false);
  start([&, bright](int) -> std::expected<SourcePtr, CameraError> {
    return source([bright]() -> FrameResult {
      std::this_thread::sleep_for(5ms);
      return std::optional(bright->load() ? solid_frame(0, 0, 49) : solid_frame(16, 16, 16));
    });
  });
  ASSERT_TRUE(eventually([&] { return run_.latest->frames() > 10; }));
  EXPECT_EQ(run_.latest->pictures(), 0u);
  EXPECT_EQ(log_.last(), testing::kOpening);
  clock_->sleep_for(13s, {});
  ASSERT_TRUE(eventually([&] { return log_.last() == R"({"state":"no_signal"})"; })) << log_.last();
  bright->store(true);
  ASSERT_TRUE(eventually([&] { return log_.last() == testing::kLive; })) << log_.last();
  EXPECT_EQ(open_count(), 1u) << "a silent camera is not reopened";
}

TEST_F(CameraLoop, StoppingEndsTheSessionAndDropsTheSource) {
  start([&](int) -> std::expected<SourcePtr, CameraError> {
    return source([]() -> FrameResult {
      std::this_thread::sleep_for(2ms);
      return std::optional(solid_frame(90, 90, 90));
    });
  });
  ASSERT_TRUE(eventually([&] { return run_.latest->pictures() > 3; }));
  EXPECT_TRUE(run_.latest->active.load());
  stop_.request_stop();
  thread_.join();
  EXPECT_FALSE(alive_->load());
  EXPECT_FALSE(run_.latest->active.load());
  EXPECT_EQ(open_count(), 1u);
}

TEST_F(CameraLoop, ASessionThatPanicsCountsAsACrash) {
  start(
      [&](int) -> std::expected<SourcePtr, CameraError> {
        return source([]() -> FrameResult { base::panic("source fell over"); });
      },
      {.tick = 20ms, .grace = 0s, .silence = 30ms, .stop_wait = 300ms});
  ASSERT_TRUE(eventually([&] { return log_.last() == R"({"state":"failed","message":"webcam thread crashed"})"; }))
      << log_.last();
}

TEST(PictureTest, SamplesEveryNinetySeventhPixel) {
  auto frame = solid_frame(16, 16, 16, 100, 2);
  EXPECT_FALSE(is_picture(frame)) << "48 is not above 48";
  frame.data[97 * 4 + 2] = 17;
  EXPECT_TRUE(is_picture(frame));
  frame = solid_frame(0, 0, 0, 100, 2);
  frame.data[96 * 4] = 255;  // between the samples
  EXPECT_FALSE(is_picture(frame));

  vcam_core::DecodedFrame gpu;  // pixels that live elsewhere
  gpu.width = 4, gpu.height = 4;
  EXPECT_TRUE(is_picture(gpu));

  vcam_core::DecodedFrame nv12;
  nv12.format = vcam_core::PixelFormat::Nv12;
  nv12.width = 20, nv12.height = 10;
  nv12.data.assign(300, 32);
  EXPECT_FALSE(is_picture(nv12));
  nv12.data[250] = 255;  // chroma is not sampled
  EXPECT_FALSE(is_picture(nv12));
  nv12.data[194] = 33;
  EXPECT_TRUE(is_picture(nv12));
  nv12.width = 0;
  EXPECT_FALSE(is_picture(nv12));
}

}  // namespace
}  // namespace player_pool
