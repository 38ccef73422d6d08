// The classic frame's per-frame instances for a busy scene: a 64-side tunnel
// at spacing 0.25 (280 rings, 35,840 instances), a 10,000-copy field and four
// particle systems, beside the floor: writing the same number of 96-byte
// instance records into a list whose capacity is kept.
// Target: the instances at most 10 x the floor; the render thread has about
// 16 ms per frame at 60 Hz.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/detail/frame/camera.hpp"
#include "render/detail/frame/instances.hpp"

namespace {

namespace sc = core::scene;
using core::features::MusicFrame;
using core::features::Signal;
using render::frame::Draw;
using render::frame::PreparedScene;

PreparedScene busy_scene() {
  sc::Scene scene;
  scene.name = "bench";
  scene.seed = 7;
  scene.palette = {"#000000", "#ff3d9a", "#35e0ff"};
  scene.camera.mode = sc::CameraMode::Orbit;

  sc::Tunnel tunnel;
  // 280 rings of 64 sides are 17,920 places, so the total of 35,840 means two instances for each
  // side of a ring.
  tunnel.sides = 64;
  tunnel.radius = 6.0f;
  tunnel.spacing = 0.25f;
  tunnel.speed = 2.0f;
  tunnel.twist = 0.3f;
  tunnel.react = {{sc::Target::Hue, Signal::Bar, 0.2f}, {sc::Target::Glow, Signal::Kick, 1.0f}};
  scene.elements.emplace_back(tunnel);

  sc::Field field;
  field.mesh = "cube";
  field.layout = sc::Layout::Spiral;
  field.count = 10'000;
  field.radius = 8.0f;
  field.size = 0.05f;
  field.spin = 0.5f;
  field.flow = 0.2f;
  field.react = {{sc::Target::Lift, Signal::Bass, 0.5f}, {sc::Target::Scale, Signal::Energy, 0.3f}};
  scene.elements.emplace_back(field);

  // Four separate elements rather than one large one, so the cost of starting a particle system is
  // measured four times a frame.
  for (int i = 0; i < 4; ++i) {
    sc::Particles particles;
    particles.count = 2'000;
    particles.spread = 5.0f;
    particles.speed = 1.0f;
    particles.size = 0.05f;
    particles.react = {{sc::Target::Push, Signal::Onset, 1.0f}};
    scene.elements.emplace_back(particles);
  }
  // Preparation happens once per scene, and both benchmarks call it before their loops, so it is
  // not part of the measured time.
  return render::frame::prepare_scene_elements(scene, {}, 1.0f);
}

MusicFrame music_at(float t) {
  MusicFrame music;
  // Beat and bar are derived from the same clock at 120 BPM in four-four time, which keeps the
  // three consistent as t advances.
  music.time_s = t;
  music.beat = t * 2.0f;
  music.bar = t * 0.5f;
  music.energy = 0.6f;
  music.bass = 0.5f;
  music.kick = 0.7f;
  return music;
}

void BM_InstanceWriteFloor(benchmark::State& state) {
  // The prepared scene already knows its total, so the floor needs no trial frame to match the
  // size.
  const std::uint64_t count = busy_scene().instance_total;
  std::vector<render::Instance> instances;
  instances.reserve(count);
  float x = 0.0f;
  for (auto _ : state) {
    instances.clear();
    for (std::uint64_t i = 0; i < count; ++i) instances.push_back({.m3 = {x, 0.0f, 0.0f, 1.0f}});
    x += 1.0f;
    // The pointer escapes here and the next line marks memory as touched; without the pair the
    // unused records could be optimised away.
    benchmark::DoNotOptimize(instances.data());
    benchmark::ClobberMemory();
  }
  state.counters["instances"] = static_cast<double>(count);
}
BENCHMARK(BM_InstanceWriteFloor)->Unit(benchmark::kMillisecond);

void BM_FrameInstances(benchmark::State& state) {
  const PreparedScene plan = busy_scene();
  std::vector<render::Instance> instances;
  std::vector<Draw> draws;
  std::vector<render::ParticleU> particles;
  // The plan gives the size of each list in advance, so even the first frame should not have to
  // grow them.
  instances.reserve(plan.instance_total);
  draws.reserve(plan.preps.size());
  particles.reserve(plan.particle_systems);
  float t = 0.0f;
  for (auto _ : state) {
    const MusicFrame music = music_at(t);
    // The camera depends on the music and is an input to the instances, so it is computed anew and
    // timed with every frame.
    const auto camera = render::frame::compute_scene_camera(plan, music, 16.0f / 9.0f);
    render::frame::build_frame_instances(plan, music, camera, instances, draws, particles);
    benchmark::DoNotOptimize(instances.data());
    benchmark::ClobberMemory();
    t += 1.0f / 60.0f;
  }
  // Reports what the last frame wrote, to be compared with the floor's count: the ratio of the two
  // times means something when the counts agree.
  state.counters["instances"] = static_cast<double>(instances.size());
}
BENCHMARK(BM_FrameInstances)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
