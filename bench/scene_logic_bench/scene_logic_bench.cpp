// The effect-channel plan, which every frame replays from bar 0.
//
// Cold: a new seed on every call, so no remembered walk helps, up to bar 600
// and up to bar 6000 (about three hours into a show at 100 beats a minute).
// Target: the bar-6000 plan costs at most 15 times the bar-600 plan, growth
// in proportion to the bars.
//
// Warm: the same record and seed asked up to bar 5000 again and again, as the
// frames late in a show ask it: the remembered walk answers, beside the cold
// walk to the same bar.
//
// The channel states: `channels_at` asked frame by frame, 60 frames a second
// at 128 beats a minute, over four bars from bar 16 and from bar 6000 (about
// three and a quarter hours in). Target: near bar 6000 at most 5 times the
// cost near bar 16.
//
// The march cube: one quarter turn of a layer of the largest cube (a pass
// over its 512 cubies), and one frame of a march world at 60 frames a second
// with clock twists on every beat, a twist drive, scrambles and solves, a
// pulsing parameter and a preset switch. Target: a frame well under 1% of a
// 60 fps frame's 16.7 ms.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/fx_plan.hpp"
#include "core/fx_states.hpp"
#include "core/march_motion.hpp"
#include "json/json.hpp"

namespace {

using core::fx_channels::Channels;
using core::fx_channels::plan;

Channels show_channels() {
  Channels channels;
  channels.enabled = true;
  return channels;
}

void BM_PlanCold(benchmark::State& state) {
  const Channels channels = show_channels();
  const auto until = static_cast<std::uint32_t>(state.range(0));
  std::uint64_t seed = 0;
  for (auto _ : state) benchmark::DoNotOptimize(plan(channels, ++seed, until));
}
BENCHMARK(BM_PlanCold)->Arg(600)->Arg(5000)->Arg(6000)->Unit(benchmark::kMicrosecond);

void BM_PlanRemembered(benchmark::State& state) {
  const Channels channels = show_channels();
  const auto until = static_cast<std::uint32_t>(state.range(0));
  benchmark::DoNotOptimize(plan(channels, 42, until));
  for (auto _ : state) benchmark::DoNotOptimize(plan(channels, 42, until));
}
BENCHMARK(BM_PlanRemembered)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ChannelsAtFrames(benchmark::State& state) {
  const Channels channels = show_channels();
  const core::fx_channels::Forced forced;
  constexpr float kBeatsPerFrame = 128.0f / 60.0f / 60.0f;
  const float first = 4.0f * static_cast<float>(state.range(0));
  float beat = first;
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::fx_channels::channels_at(channels, 42, forced, beat, 0.0f));
    beat += kBeatsPerFrame;
    if (beat >= first + 16.0f) beat = first;
  }
}
BENCHMARK(BM_ChannelsAtFrames)->Arg(16)->Arg(6000);

void BM_CubeTurn(benchmark::State& state) {
  core::march_motion::Cube cube(8);
  const core::march_motion::Move move{.axis = 1, .lo = 3, .hi = 3, .turn = 1};
  for (auto _ : state) {
    cube.apply(move);
    benchmark::DoNotOptimize(cube.pieces().data());
  }
}
BENCHMARK(BM_CubeTurn);

void BM_MotionFrame(benchmark::State& state) {
  const auto world = json::read<core::march::MarchWorld>(R"({"params": {"grid": 8}, "drives": [
      {"to": "twist", "every": 2, "moves": "R U' 2Fw 3Lw2"},
      {"to": "scramble", "every": 16, "offset": 3, "count": 12},
      {"to": "solve", "every": 16, "offset": 11},
      {"to": "glow", "from": "kick", "threshold": 0.3, "ms": 150},
      {"to": "preset", "every": 32, "presets": ["calm", "wild"]}],
      "presets": {"calm": {"params": {"spin": 0.02}}, "wild": {"params": {"spin": 0.2}, "shot": {"arc": 40}}}})",
                                                              json::kTextRoad);
  core::march_motion::Motion motion(*world, 7);
  core::features::MusicFrame music;
  music.tempo_bpm = 120.0f;
  long frame = 0;
  for (auto _ : state) {
    music.time_s = static_cast<float>(++frame) / 60.0f;
    music.beat = music.time_s * 2.0f;
    music.kick = frame % 30 < 3 ? 1.0f : 0.0f;
    benchmark::DoNotOptimize(motion.frame(music));
  }
}
BENCHMARK(BM_MotionFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
