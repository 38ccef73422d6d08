// The eye rows of one face whose head turns slowly (no head move starts in
// the last 4 s, so the head-led search walks its whole 4 s), beside the
// floor: 245 evaluations of the same head path. Target: the eye rows cost
// at most 1.5 x the floor, as consecutive search steps share their head
// samples. Reported beside them: the eyes swarm of 64 pairs two minutes
// into a run with dwell (0.15, 0.15), where every gaze walk reaches its
// 401-saccade bound.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/detail/cine/prep/eye_rows.hpp"
#include "render/detail/cine/swarm_frame.hpp"

namespace {

namespace prep = render::cine::prep;
namespace swarm = render::cine::swarm;
using render::cine::ElemU;

core::scene::FaceLook slow_face() {
  core::scene::FaceLook face;
  face.look = 2.0f;       // degrees of look wander
  face.look_rate = 1.0f;  // one new target a minute: far below the onset speed
  return face;
}

core::eyes::EyesLook bench_eyes() {
  core::eyes::EyesLook eyes;
  eyes.left.iris = {-0.03f, 0.0f, 0.1f};
  eyes.right.iris = {0.03f, 0.0f, 0.1f};
  eyes.left.iris_radius = eyes.right.iris_radius = 0.011f;
  eyes.seed = 5;
  return eyes;
}

void BM_HeadPathFloor(benchmark::State& state) {
  const core::scene::FaceLook face = slow_face();
  const prep::HeadPath head = prep::head_path(face, 120.0f);
  float t = 30.0f;
  for (auto _ : state) {
    for (int i = 0; i < 245; ++i) benchmark::DoNotOptimize(head(t - static_cast<float>(i) / 60.0f));
    t += 1.0f / 60.0f;
  }
}
BENCHMARK(BM_HeadPathFloor)->Unit(benchmark::kMicrosecond);

void BM_EyeRows(benchmark::State& state) {
  const core::scene::FaceLook face = slow_face();
  const core::eyes::EyesLook eyes = bench_eyes();
  ElemU row;
  row.m = render::frame::math::kIdentity;
  const prep::EyeFace view{face, eyes, {}, 1.0f, 1, row};
  const prep::HeadPath head = prep::head_path(face, 120.0f);
  float t = 30.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(prep::eye_pair_rows(view, head, {t, {}, std::nullopt}));
    t += 1.0f / 60.0f;
  }
}
BENCHMARK(BM_EyeRows)->Unit(benchmark::kMicrosecond);

void BM_SwarmOf64Pairs(benchmark::State& state) {
  core::eyes::EyeSwarm look;
  look.pairs = 64;
  look.dwell = {0.15f, 0.15f};
  const core::eyes::EyesLook eyes = bench_eyes();
  std::vector<ElemU> table(4);
  table[1].m = render::frame::math::kIdentity;
  table[1].l[3] = 2.0f;
  table[2].a = {-0.03f, 0.0f, 0.07f, 0.031f};
  table[3].a = {0.03f, 0.0f, 0.07f, 0.031f};
  swarm::SwarmContext context;
  context.swarm = &look;
  context.eyes = &eyes;
  context.row = 1;
  context.eye = {0.0f, 1.5f, 5.0f};
  context.target = {0.0f, 1.5f, 0.0f};
  context.focus = 3.0f;
  context.aspect = 16.0f / 9.0f;
  swarm::EyesMoment moment;
  moment.hash = 3;
  moment.level = 1.0f;
  moment.start = 0;
  moment.end = 200;
  swarm::SwarmState swarm_state{.crop = swarm::SwarmCrop{}, .rows = {}};
  const std::vector<float> cues{10.0f, 200.0f};
  std::vector<ElemU> rows;
  rows.reserve(4 + 3 * 64);
  swarm::SwarmClock clock{.time = 120.0f, .tempo = 120.0f, .beat = 240.0f};
  for (auto _ : state) {
    rows.assign(table.begin(), table.end());
    swarm::swarm_frame(swarm_state, context, moment, cues, clock, rows);
    benchmark::DoNotOptimize(rows.data());
    clock.beat += 2.0f / 60.0f;
    clock.time += 1.0f / 60.0f;
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_SwarmOf64Pairs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
