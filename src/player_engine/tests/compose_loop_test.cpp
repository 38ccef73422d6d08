#include <gtest/gtest.h>

#include <numeric>

#include "fakes.hpp"
#include "player_engine/loop/frame_grid.hpp"
#include "player_engine/loop/worker.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"

namespace player_engine {
namespace {

using namespace std::chrono_literals;
using Duration = base::Clock::Duration;
using Instant = base::Clock::Instant;
using testing::FakeComposer;
using testing::FakeSink;
using testing::FakeSinkOptions;
using testing::SinkLog;

using testing::kStep;
using testing::kT0;

vcam_core::DecodedFrame camera_frame(std::uint8_t value = 200) {
  vcam_core::DecodedFrame f;
  f.width = 2;
  f.height = 2;
  f.data.assign(16, value);
  return f;
}

// One compose loop on a held clock, run on the test's thread until a sink hook
// requests the stop.
struct LoopFixture : ::testing::Test {
  std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving(kT0);
  std::shared_ptr<player::setup::CameraCtl> ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  std::shared_ptr<SinkLog> sink_log = std::make_shared<SinkLog>();
  std::shared_ptr<FakeComposer::Log> composer_log = std::make_shared<FakeComposer::Log>();
  std::shared_ptr<Pool> pool = std::make_shared<Pool>();
  std::shared_ptr<LatestCamera> camera = std::make_shared<LatestCamera>();
  std::stop_source stopping;
  std::shared_ptr<FrameSlot> preview = std::make_shared<FrameSlot>();
  std::shared_ptr<OverlaySlot> overlay = std::make_shared<OverlaySlot>();
  std::shared_ptr<Locked<PlayerState>> state = std::make_shared<Locked<PlayerState>>();
  std::vector<PlayerState> heard;
  Neighbours neighbours;
  std::shared_ptr<SourceThumbs> thumbs = std::make_shared<SourceThumbs>();
  std::unique_ptr<CmdChannel> commands = std::make_unique<CmdChannel>(kCommandCapacity);

  void SetUp() override {
    pool->publish({{std::nullopt, camera}});
    ctl->sink_open.store(true);  // the fake sink is an open camera
  }

  // A fresh sink log, channel and clock for the next case of a table.
  void next_case() {
    sink_log = std::make_shared<SinkLog>();
    commands = std::make_unique<CmdChannel>(kCommandCapacity);
    clock = test_support::HeldClock::moving(kT0);
    stopping = std::stop_source{};
  }

  std::int64_t elapsed() const { return (clock->now() - kT0).count(); }

  void paint_overlay() {
    std::lock_guard lock(overlay->mutex);
    overlay->seq = 1;
    overlay->rgba.assign(16, 255);
  }

  FakeSinkOptions options(FakeSinkOptions o = {}) {
    o.clock = clock;
    o.origin = kT0;
    return o;
  }

  void run(FakeSinkOptions sink_options, std::unique_ptr<FakeComposer> composer = nullptr) {
    if (!composer) composer = std::make_unique<FakeComposer>(composer_log, overlay);
    // A loop that never meets its test's end stops anyway, and the test fails on its counts.
    sink_options.on_paced = [this, ticks = 0, inner = std::move(sink_options.on_paced)]() mutable {
      if (inner) inner();
      if (++ticks > 5000) stopping.request_stop();
    };
    Worker worker(WorkerParts{
        .composer = std::move(composer),
        .sink = std::make_unique<FakeSink>(sink_log, options(std::move(sink_options))),
        .make_clips = {},
        .state_listener = [this](const PlayerState& s) { heard.push_back(s); },
        .pool = pool,
        .state = state,
        .preview_text = std::make_shared<Locked<std::optional<std::string>>>(),
        .stop = stopping.get_token(),
        .ctl = ctl,
        .preview = preview,
        .overlay = overlay,
        .clock = clock,
        .neighbours = neighbours,
        .thumbs = thumbs,
    });
    worker.run(*commands);
  }

  std::vector<std::int64_t> gaps() {
    std::lock_guard lock(sink_log->mutex);
    std::vector<std::int64_t> out;
    for (std::size_t i = 1; i < sink_log->pushes.size(); ++i)
      out.push_back(static_cast<std::int64_t>(sink_log->pushes[i] - sink_log->pushes[i - 1]));
    return out;
  }
};

TEST(FrameGrid, CountsOnInsideAStepAndReBasesAtOneStep) {
  const Instant start = kT0;
  FrameGrid grid{.count = 3, .rate = 60, .start = start};
  // Frame 3 is due at 50 ms; frame 4 at 66,666,666 ns: one step is 16,666,666 ns.
  grid.advance(start + 50ms + Duration(16'666'665));
  EXPECT_EQ(grid.count, 4u);
  EXPECT_EQ(grid.start, start);

  grid = FrameGrid{.count = 3, .rate = 60, .start = start};
  grid.advance(start + 50ms + Duration(16'666'666));
  EXPECT_EQ(grid.count, 1u);
  EXPECT_EQ(grid.start, start + 50ms + Duration(16'666'666));

  EXPECT_EQ((FrameGrid{.count = 1, .rate = 30, .start = start}.due()), start + Duration(kStep));
}

TEST_F(LoopFixture, APacedSinkGetsAFrameEveryStepOfTheGrid) {
  paint_overlay();
  run({.paced = true, .on_push = [&](std::size_t n) { if (n == 31) stopping.request_stop(); }});
  // The first tick waits its 10 ms before presenting on the grid's first deadline.
  const auto g = gaps();
  ASSERT_EQ(g.size(), 30u);
  EXPECT_EQ(g[0], kStep - 10'000'000);
  for (std::size_t i = 1; i < g.size(); ++i) EXPECT_EQ(g[i], kStep) << i;
  EXPECT_EQ(composer_log->composed.load(), 1);  // the overlay alone, then repeats of it
}

TEST_F(LoopFixture, LatePresentationsReBaseTheGridOnlyPastTheLimit) {
  struct Case {
    std::int64_t late_ns;  // how far past its deadline the fourth presentation comes
    bool rebased;
  };
  // A tick that finds its deadline already passed still waits its 10 ms first.
  constexpr std::int64_t kOverdueWait = 10'000'000;
  for (const Case c : {Case{30'000'000, false}, Case{33'333'332, false}, Case{33'333'333, true},
                       Case{40'000'000, true}}) {
    next_case();
    paint_overlay();
    run({.paced = true, .on_push = [&](std::size_t n) {
           // The third push takes a step plus the lateness, so the fourth comes late.
           if (n == 3) clock->sleep_for(Duration(kStep + c.late_ns - kOverdueWait), {});
           if (n == 6) stopping.request_stop();
         }});
    const auto g = gaps();
    ASSERT_EQ(g.size(), 5u) << c.late_ns;
    EXPECT_EQ(g[1], kStep);
    EXPECT_EQ(g[2], kStep + c.late_ns) << c.late_ns;
    // Kept: the next deadline is the old one plus a step. Re-based: now plus a step.
    EXPECT_EQ(g[3], c.rebased ? kStep : kStep - c.late_ns) << c.late_ns;
    EXPECT_EQ(g[4], kStep) << c.late_ns;
  }
}

TEST_F(LoopFixture, ASinkThatTurnsPacedGetsItsFramesFromTheNextStep) {
  // Unpaced (no camera device open yet), the sink takes each new camera
  // picture as it comes: sixty of them before the held clock moves a step.
  camera->active.store(true);
  bool paced = false;
  std::uint8_t picture = 0;
  run({.on_paced = [&] { camera->store(camera_frame(++picture), true); },
       .paced_now = [&] { return paced; },
       .on_push = [&](std::size_t n) {
         if (n == 60) paced = true;  // the camera device opened
         if (n == 64) stopping.request_stop();
       }});
  const auto g = gaps();
  ASSERT_EQ(g.size(), 63u);
  EXPECT_LT(std::accumulate(g.begin(), g.begin() + 59, std::int64_t{0}), kStep);
  // Paced from then on: a frame a step, the first one step after the last unpaced one.
  for (std::size_t i = 59; i < g.size(); ++i) EXPECT_EQ(g[i], kStep) << i;
}

TEST_F(LoopFixture, ANewCameraPictureIsComposedOnceAndRepeatedWhileTheCameraLives) {
  camera->active.store(true);
  camera->store(camera_frame(), true);
  run({.paced = true, .on_push = [&](std::size_t n) { if (n == 10) stopping.request_stop(); }});
  EXPECT_EQ(composer_log->composed.load(), 1);
  EXPECT_EQ(composer_log->with_camera.load(), 1);
  const auto g = gaps();
  ASSERT_EQ(g.size(), 9u);
  for (std::size_t i = 1; i < g.size(); ++i) EXPECT_EQ(g[i], kStep) << i;
}

TEST_F(LoopFixture, ASilentCameraGoesIdleOnceAndTheStandbyCardIsPublishedOnce) {
  ctl->preview_shown.store(true);
  camera->active.store(true);
  camera->store(camera_frame(), true);
  int idles_at_stop = -1;
  int cards = 0;
  std::uint64_t seen_seq = 0;
  run({.paced = true, .on_paced = [&] {
         const SeqBytes p = preview->get();
         if (p.seq != seen_seq && !p.bytes.empty() && p.bytes[0] == 9) ++cards;
         seen_seq = p.seq;
         if (elapsed() >= 1'300'000'000 && idles_at_stop < 0) {
           idles_at_stop = sink_log->idle_count();
           stopping.request_stop();
         }
       }});
  EXPECT_EQ(idles_at_stop, 1);
  EXPECT_EQ(cards, 1);
  EXPECT_EQ(sink_log->idle_count(), 2);  // and once more at exit
  // Presentations stopped about a second after the last picture.
  const std::uint64_t last_push = sink_log->pushes.back();
  EXPECT_GE(last_push, 966'666'000u);
  EXPECT_LE(last_push, 1'034'000'000u);
}

TEST_F(LoopFixture, ADirectorCutWaitsForTheCamerasFirstFrameThenTakesIt) {
  auto director_camera = std::make_shared<LatestCamera>();
  pool->publish({{std::nullopt, camera}, {"cam-b", director_camera}});
  camera->active.store(true);
  director_camera->active.store(true);
  camera->store(camera_frame(1), true);
  std::atomic<std::uint64_t> cut{0};
  neighbours.director_seq = [&] { return cut.load(); };
  neighbours.director_on_air = [&] { return cut ? std::optional<std::string>("cam-b") : std::nullopt; };
  int ticks = 0;
  int byte_when_picture_arrived = -1;
  run({.paced = false, .on_paced = [&] {
         ++ticks;
         camera->store(camera_frame(1), true);  // the main camera keeps sending
         if (ticks == 5) cut = 1;               // the cut comes before the camera has a frame
         if (ticks == 10) {
           byte_when_picture_arrived = composer_log->last_camera_byte;
           director_camera->store(camera_frame(2), true);
         }
         if (ticks == 15) stopping.request_stop();
       }});
  EXPECT_EQ(byte_when_picture_arrived, 1);  // the main camera stayed on air until then
  EXPECT_EQ(composer_log->last_camera_byte.load(), 2);
}

TEST_F(LoopFixture, ShotsAnswerWithThePictureOrNoCameraPicture) {
  camera->store(camera_frame(), true);
  auto on_reply = std::make_shared<base::Channel<ShotResult>>(1);
  auto off_reply = std::make_shared<base::Channel<ShotResult>>(1);
  ASSERT_EQ(commands->try_send(Shot{on_reply}), base::SendResult::Sent);
  int ticks = 0;
  run({.paced = true, .on_paced = [&] {
         if (++ticks == 3) {
           (void)ctl->set_output(false);
           (void)commands->try_send(Shot{off_reply});
         }
         if (ticks == 6) stopping.request_stop();
       }});
  auto on = on_reply->try_recv();
  ASSERT_TRUE(on && *on);
  EXPECT_EQ(on->value(), camera_frame().data);
  auto off = off_reply->try_recv();
  ASSERT_TRUE(off);
  ASSERT_FALSE(*off);
  EXPECT_EQ(off->error(), "no camera picture");
}

TEST_F(LoopFixture, QueuedCommandsAreTakenBeforeTheHeldTimeMoves) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(commands->try_send(Stop{}), base::SendResult::Sent);
  std::optional<base::Clock::Instant> all_taken;
  run({.paced = false, .on_paced = [&] {
         if (commands->size() != 0) return;
         all_taken = clock->now();
         stopping.request_stop();
       }});
  EXPECT_EQ(all_taken, kT0);
}

TEST_F(LoopFixture, AClosedEmptyChannelEndsTheLoopAndTheSinkIsToldIdle) {
  ASSERT_EQ(commands->try_send(Play{.path = "/clips/a.mp4", .media = Unopened{"/clips/a.mp4"}, .looping = false}),
            base::SendResult::Sent);
  commands->close();
  run({.paced = true});
  EXPECT_EQ(sink_log->idle_count(), 2);  // nothing to show in the one tick, and at exit
  // The queued Play was still taken; without clip playback it reports a failure.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].playing);
  EXPECT_TRUE(heard[0].error.has_value());
  EXPECT_EQ(state->get(), heard[0]);
  EXPECT_EQ(commands->try_send(Stop{}), base::SendResult::Closed);
}

TEST_F(LoopFixture, ByteFramesGoInTheSinksFormat) {
  for (const auto format : {vcam_core::PixelFormat::Bgra, vcam_core::PixelFormat::Nv12}) {
    next_case();
    paint_overlay();
    run({.format = format, .paced = true, .on_push = [&](std::size_t n) { if (n == 2) stopping.request_stop(); }});
    std::lock_guard lock(sink_log->mutex);
    ASSERT_EQ(sink_log->formats.size(), 2u);
    EXPECT_EQ(sink_log->formats[0], format);
  }
}

TEST_F(LoopFixture, GpuFramesGoAsSurfacesAndAFailedSurfaceFallsBackToBytes) {
  struct Case {
    bool gpu;
    std::string surface_error;
    int surface_pushes;
    std::size_t byte_pushes;
    std::string line;
  };
  for (const Case& c : {Case{true, "", 2, 0, ""},
                        Case{true, "draw failed", 0, 2,
                             "camera surface present failed, sending bytes: draw failed\n"
                             "camera surface present failed, sending bytes: draw failed\n"},
                        Case{false, "", 0, 2, ""}}) {
    next_case();
    camera->active.store(true);
    int ticks = 0;
    test_support::LogLines logged;
    run({.paced = true, .takes_surfaces = true,
         .on_paced = [&] {
           // A new camera picture each tick; stop after two presentations.
           camera->store(camera_frame(), true);
           if (sink_log->surface_pushes + static_cast<int>(sink_log->push_count()) >= 2 || ++ticks > 500)
             stopping.request_stop();
         }},
        std::make_unique<FakeComposer>(composer_log, overlay, c.gpu, c.surface_error));
    EXPECT_EQ(logged.take(), c.line);
    EXPECT_EQ(sink_log->surface_pushes, c.surface_pushes);
    EXPECT_EQ(sink_log->push_count(), c.byte_pushes);
  }
}

TEST_F(LoopFixture, APushFailureIsReportedAndTheLoopGoesOn) {
  paint_overlay();
  int ticks = 0;
  test_support::LogLines logged;
  run({.paced = true, .fail_push = "device went away", .on_paced = [&] { if (++ticks == 40) stopping.request_stop(); }});
  const std::string err = logged.take();
  EXPECT_NE(err.find("camera push failed: device went away\n"), std::string::npos);
  EXPECT_EQ(ticks, 40);
}

TEST(PublishRgba, OnlyAPreviewOfExactlyTheRightSizeIsPublished) {
  FrameSlot slot;
  for (const std::size_t size : {kPreviewBytes - 1, std::size_t{8'294'400}}) {
    publish_rgba(slot, 5, std::vector<std::uint8_t>(size, 1));
    EXPECT_EQ(slot.get().seq, 0u) << size;
    EXPECT_FALSE(slot.published.wait(0ms)) << size;
  }
  publish_rgba(slot, 5, std::vector<std::uint8_t>(kPreviewBytes, 1));
  EXPECT_EQ(slot.get().seq, 5u);
  EXPECT_EQ(slot.get().bytes.size(), kPreviewBytes);
  EXPECT_TRUE(slot.published.wait(0ms));
}

// The loop follows the readers: with a reader the tiles are made (without a
// GPU only as an empty list), and three seconds after the last read the
// demand stops with one more empty list.
TEST_F(LoopFixture, SourceTilesAreMadeWhileReadAndStopThreeSecondsLater) {
  camera->store(camera_frame(1), true);
  thumbs->front_reads = 1;
  std::vector<std::uint64_t> seqs;  // as the loop published them
  run({.paced = true, .on_paced = [&] {
         const auto tiles = thumbs->newer(seqs.empty() ? 0 : seqs.back());
         if (tiles) {
           EXPECT_TRUE(tiles->second.empty());
           seqs.push_back(tiles->first);
         }
         if (elapsed() >= 4'000'000'000) stopping.request_stop();
       }});
  EXPECT_EQ(seqs, (std::vector<std::uint64_t>{1, 2}));
}

}  // namespace
}  // namespace player_engine
