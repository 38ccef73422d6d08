// The camera overlay at 1080 x 1920 with the sample battle, per frame:
//  - the floor: clearing one RGBA buffer of that size and copying it once;
//  - at rest, every layer cached (target: at most 3 x the floor);
//  - its busiest frame: a 30 000-diamond big gift in its light sweep, with
//    floor shadow, aura, burst and picture at full size, while a score rolls
//    (target: at most 12 x the floor with every core in use).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "../clear_and_copy_floor.hpp"
#include "stage_overlay/motion.hpp"
#include "stage_overlay/render.hpp"

namespace {

using namespace stage_overlay;

constexpr std::uint32_t kWidth = 1080, kHeight = 1920;
constexpr std::uint64_t kNow = 1'700'000'000'000;
constexpr double kNowMs = static_cast<double>(kNow);

model::OverlayLayout camera() {
  model::OverlayLayout l = model::default_settings().camera.layout;
  l.canvas.w = kWidth;
  l.canvas.h = kHeight;
  return l;
}

void BM_ClearAndCopyFloor(benchmark::State& state) { clear_and_copy_floor(state, std::size_t{kWidth} * kHeight * 4); }
BENCHMARK(BM_ClearAndCopyFloor)->Unit(benchmark::kMillisecond);

void run(benchmark::State& state, const model::BattleState& battle) {
  const model::OverlayLayout layout = camera();
  std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
  // The first frames build the layers and pictures the steady frames reuse.
  for (int warm = 0; warm < 3; ++warm)
    if (!render(layout, battle, kNow, pixels)) state.SkipWithError("the layout does not render");
  for (auto _ : state) {
    benchmark::DoNotOptimize(render(layout, battle, kNow, pixels));
    benchmark::ClobberMemory();
  }
}

void BM_AtRest(benchmark::State& state) {
  model::BattleState battle = model::BattleState::sample(kNow);
  battle.last_gift->at_ms = kNowMs - 60000;
  run(state, battle);
}
BENCHMARK(BM_AtRest)->Unit(benchmark::kMillisecond);

void BM_Busiest(benchmark::State& state) {
  model::BattleState before = model::BattleState::sample(kNow);
  motion::carry_motion(nullptr, before, kNowMs - 60000);
  model::BattleState battle = before;
  battle.teams[1].score += 30000;
  motion::carry_motion(&before, battle, kNowMs - 100);  // rolling for another 180 ms
  battle.last_gift->diamonds = 30000;
  battle.last_gift->at_ms = kNowMs - 1000;  // 800 ms into the show: sweep and burst running
  run(state, battle);
}
BENCHMARK(BM_Busiest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
