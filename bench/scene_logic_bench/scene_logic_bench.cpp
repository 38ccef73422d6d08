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
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/fx_plan.hpp"

namespace {

using show_core::fx_channels::Channels;
using show_core::fx_channels::plan;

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

}  // namespace

BENCHMARK_MAIN();
