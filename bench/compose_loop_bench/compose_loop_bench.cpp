// The compose loop's own cost per tick: a new camera picture and a command
// every tick, composed by a composer that does nothing and presented to a sink
// that drops the frame, so what is measured is the loop's bookkeeping.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stop_token>

#include "player_engine/loop/worker.hpp"

namespace {

using namespace player;
using namespace player_engine;

// Makes a "frame" without touching any pixels.
class NoOpComposer final : public LoopComposer {
 public:
  std::expected<bool, std::string> compose(compose::Frame) override { return true; }
  void update(const compose::Settings&) override {}
  bool scene_shown() const override { return false; }
  bool gpu_frame_drawn() const override { return false; }
  std::expected<void, std::string> present_surface(vcam_core::SurfaceHandle) override { return {}; }
  std::expected<void, std::string> prepare_bytes(bool, vcam_core::PixelFormat) override { return {}; }
  void release_gpu() override {}
  std::span<const std::uint8_t> nv12() const override { return {}; }
  std::span<const std::uint8_t> bgra() const override { return {}; }
  std::span<const std::uint8_t> preview() const override { return {}; }
  std::expected<std::string, std::string> preview_jpeg_base64() override { return std::string(); }
  ShotResult shot(const vcam_core::DecodedFrame&) override { return ShotResult{}; }
  std::span<const std::uint8_t> standby_preview() override { return {}; }
};

// Drops every frame; each tick's `paced` call feeds the next camera picture
// and command, and stops the loop after the wanted number of ticks.
class FeedingSink final : public vcam_core::VideoSink {
 public:
  FeedingSink(std::int64_t ticks, std::function<void()> feed, std::stop_source stop)
      : ticks_(ticks), feed_(std::move(feed)), stop_(std::move(stop)) {}
  std::expected<void, std::string> push(const vcam_core::SinkFrame&) override { return {}; }
  std::expected<void, std::string> set_idle() override { return {}; }
  std::string name() const override { return "no-op"; }
  vcam_core::PixelFormat format() const override { return vcam_core::PixelFormat::Nv12; }
  // Counts down and asks for the stop on the call that reaches zero: with 10,000 ticks, the
  // 10,000th call takes the count from 1 to 0. The count must start above zero, since a start of 0
  // would step to -1 and miss the test. The feed runs first, so the last call feeds a picture and
  // a command too.
  bool paced() const override {
    feed_();
    if (--ticks_ == 0) stop_.request_stop();
    return false;
  }
  bool takes_surfaces() const override { return false; }
  vcam_core::SurfaceHandle acquire_surface() override { return nullptr; }
  std::expected<void, std::string> push_surface(vcam_core::SurfaceHandle) override { return {}; }

 private:
  // Mutable because paced() is const yet has to count; it is a plain integer, so calls must not
  // overlap.
  mutable std::int64_t ticks_;
  std::function<void()> feed_;
  // Copies of a stop_source share one stop state, so a request made here reaches the token the
  // worker was given.
  mutable std::stop_source stop_;
};

void BM_ComposeLoopTick(benchmark::State& state) {
  constexpr std::int64_t kTicks = 10'000;
  auto ctl = std::make_shared<setup::CameraCtl>(std::nullopt);
  auto pool = std::make_shared<player_engine::Pool>();
  auto camera = std::make_shared<LatestCamera>();
  camera->active.store(true);
  pool->publish({{std::nullopt, camera}});
  const vcam_core::DecodedFrame frame{.data = {0, 0, 0, 0}, .pts = 0, .width = 1, .height = 1, .lane = 0,
                                      .format = vcam_core::PixelFormat::Bgra};
  double total_ns = 0;
  for (auto _ : state) {
    // Made anew for each iteration, because a requested stop cannot be withdrawn and the next run
    // would start with its token already stopped.
    std::stop_source stop;
    CmdChannel commands(kCommandCapacity);
    // Refers to the camera, frame and channel, so all three must outlive the worker, whose sink
    // keeps a copy of this lambda; they are declared before the worker and so destroyed after it.
    auto feed = [&] {
      camera->store(frame, true);
      (void)commands.try_send(Stop{});
    };
    Worker worker(WorkerParts{
        .composer = std::make_unique<NoOpComposer>(),
        .sink = std::make_unique<FeedingSink>(kTicks, feed, stop),
        .make_clips = {},
        .state_listener = {},
        .pool = pool,
        .state = std::make_shared<Locked<PlayerState>>(),
        .preview_text = std::make_shared<Locked<std::optional<std::string>>>(),
        .stop = stop.get_token(),
        .ctl = ctl,
        .preview = std::make_shared<FrameSlot>(),
        .overlay = std::make_shared<OverlaySlot>(),
        .clock = base::system_clock(),
        .neighbours = {},
    });
    (void)commands.try_send(Stop{});
    // The clock starts once the worker is built, so its setup stays out of ns_per_tick, though the
    // benchmark's own milliseconds include it.
    const auto start = std::chrono::steady_clock::now();
    worker.run(commands);
    total_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  // Holds as long as the loop calls paced() once a tick: 5 iterations taking 100,000,000 ns in all
  // cover 50,000 ticks, or 2,000 ns each.
  state.counters["ns_per_tick"] = total_ns / static_cast<double>(state.iterations() * kTicks);
}
BENCHMARK(BM_ComposeLoopTick)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
