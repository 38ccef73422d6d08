// One frame of the prism and tunnel world passes' scene logic at 60 frames a
// second and 100 beats a minute: the scheduler's advance, then the frame and
// counts (and the prism's glitch). And the scheduler's worst frame, a seek
// back at three hours into a show that replays every segment from bar 0.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/prism_frame.hpp"
#include "core/tunnel_frame.hpp"
#include "core/world_looks.hpp"

namespace {

using core::worlds::Scheduler;

constexpr float kBeatsPerFrame = 100.0f / 60.0f / 60.0f;

void BM_PrismFrame(benchmark::State& state) {
  core::prism::PrismField field;
  field.glitch.amount = 0.5f;
  field.fx.pair = 0.8f;
  Scheduler scheduler(7, field.fx);
  const auto names = core::worlds::effects(field);
  float beat = 0.0f;
  for (auto _ : state) {
    const auto active = scheduler.advance(field.fx, names, beat / 4.0f);
    benchmark::DoNotOptimize(core::prism::frame(field, 7, {}, active, beat));
    benchmark::DoNotOptimize(core::prism::counts(field));
    benchmark::DoNotOptimize(field.glitch.drives({0.5f, 0.4f, 0.3f, 0.2f}, 0.6f));
    benchmark::DoNotOptimize(field.glitch.step(beat));
    beat += kBeatsPerFrame;
  }
}
BENCHMARK(BM_PrismFrame);

void BM_TunnelFrame(benchmark::State& state) {
  core::tunnel::FractalTunnel tunnel;
  tunnel.fx.pair = 0.8f;
  Scheduler scheduler(7, tunnel.fx);
  const auto names = core::worlds::effects(tunnel);
  float beat = 0.0f;
  for (auto _ : state) {
    const auto active = scheduler.advance(tunnel.fx, names, beat / 4.0f);
    benchmark::DoNotOptimize(core::tunnel::frame(tunnel, 7, {}, active, beat));
    benchmark::DoNotOptimize(core::tunnel::counts(tunnel));
    beat += kBeatsPerFrame;
  }
}
BENCHMARK(BM_TunnelFrame);

void BM_SchedulerSeekBack(benchmark::State& state) {
  const core::tunnel::FractalTunnel tunnel;
  const auto names = core::worlds::effects(tunnel);
  Scheduler scheduler(7, tunnel.fx);
  const float late = static_cast<float>(state.range(0));
  for (auto _ : state) {
    scheduler.advance(tunnel.fx, names, late);
    benchmark::DoNotOptimize(scheduler.advance(tunnel.fx, names, late - 8.0f));
    benchmark::DoNotOptimize(scheduler.advance(tunnel.fx, names, late));
  }
}
BENCHMARK(BM_SchedulerSeekBack)->Arg(450)->Arg(4500);

}  // namespace

BENCHMARK_MAIN();
