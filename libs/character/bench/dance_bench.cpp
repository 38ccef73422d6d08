// What a stage dancer costs per frame: one 64-bone cast member evaluated
// at 30 frames a second (with the foot lock, which poses the body again for
// every planted foot), and the planner's share, a new bar with its
// candidates.
#include <benchmark/benchmark.h>

#include <vector>

#include "character/dance/play.hpp"
#include "stage_cast.hpp"

namespace {

using namespace character_test;
namespace play = character::dance::play;
namespace plan = character::dance::plan;

plan::BarIn music(std::uint32_t bar) { return 500 | (bar * 29 % 256) << 16 | (bar / 16 % 4) << 24; }

void DancerEvalPerFrame(benchmark::State& state) {
  const dance::Library library = stage_pack();
  const play::Body body = stage_body(library, 1.0f, 0.1f);
  play::Dancer dancer(library, body, 7);
  dancer.foot_lock = state.range(0) != 0;
  std::vector<Mat4> out(stage_bones);
  double beats = 0;
  for (auto _ : state) {
    dancer.eval(library, body, &music, out, beats, 0.5f);
    benchmark::DoNotOptimize(out.data());
    beats += 1.0 / 15;  // 30 frames a second at 120 beats a minute
  }
}
BENCHMARK(DancerEvalPerFrame)->Arg(1)->Arg(0)->ArgName("foot_lock");

void PlannerNewBar(benchmark::State& state) {
  const dance::Library library = stage_pack();
  plan::Planner planner(library, 7);
  std::uint32_t bar = 0;
  for (auto _ : state) benchmark::DoNotOptimize(planner.bar(library, bar++, &music));
}
BENCHMARK(PlannerNewBar);

}  // namespace

BENCHMARK_MAIN();
