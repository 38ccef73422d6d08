// The gear decisions a frame asks for and the island split a model load
// runs: the worn piece late in a long song (beat 20,000, some hundreds of
// segments of the default bars), the worst schedule (200,000 gaps of one
// bar, a song position far beyond any show), and splitting a shard part of
// 100,000 triangles.
// Target: the late-song call at most 50 us, since the frame asks it several
// times per face within 16 ms at 60 Hz; the worst schedule at most 20 ms;
// the split at most 400 ms for the 100,000 triangles (once per model load,
// on a loader thread; its time goes to the position map's memory).
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "core/gear.hpp"
#include "render/detail/gear/mesh_build.hpp"
#include "render/detail/gear/rig.hpp"

namespace {

using namespace render::gear;

GearRig scheduled_rig(float none_share, std::vector<std::uint32_t> bars) {
  GearRig rig;
  rig.gear = core::gear::default_gear();
  rig.gear.none_share = none_share;
  rig.gear.bars = std::move(bars);
  rig.names = {"visor", "crown", "mask"};
  rig.seed = 0x6ea56ea5;
  return rig;
}

void BM_GearFrameLateInASong(benchmark::State& state) {
  const GearRig rig = scheduled_rig(0.0f, core::gear::gear_bars());
  for (auto _ : state) benchmark::DoNotOptimize(gear_frame(rig, 20'000.0f));
}
BENCHMARK(BM_GearFrameLateInASong);

void BM_GearFrameBeyondTheLastSegment(benchmark::State& state) {
  const GearRig rig = scheduled_rig(1.0f, {1});
  for (auto _ : state) benchmark::DoNotOptimize(gear_frame(rig, 1e7f));
}
BENCHMARK(BM_GearFrameBeyondTheLastSegment)->Unit(benchmark::kMillisecond);

void BM_SplitShards(benchmark::State& state) {
  std::vector<Vec3> positions;
  std::vector<std::uint32_t> indices;
  for (std::uint32_t i = 0; i < 100'000; ++i) {
    const float x = 0.01f * static_cast<float>(i % 1000);
    const float y = 0.01f * static_cast<float>(i / 1000);
    positions.insert(positions.end(), {Vec3{x, y, 0}, Vec3{x + 0.005f, y, 0}, Vec3{x, y + 0.005f, 0}});
    indices.insert(indices.end(), {3 * i, 3 * i + 1, 3 * i + 2});
  }
  PartMeta part;
  part.node_name = "bench shards";
  part.surface.shards = true;
  const render::OnceLog once_log;  // the cap's warning prints once, not once a round
  for (auto _ : state) benchmark::DoNotOptimize(split_islands(part, positions, indices, once_log));
}
BENCHMARK(BM_SplitShards)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
