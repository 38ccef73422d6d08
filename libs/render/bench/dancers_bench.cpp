// What the stage dancers' drive costs on the render thread: the first frame
// of a dancers scene set at bar 0 and at bar 100,000 of a long show (each
// dancer plans the bar that plays and the one before, whatever the bar), and
// a frame of a show under way. Three 64-bone heroes on a pack of four takes.
// Target: the first frame at bar 100,000 within 2 ms, about what the frame
// at bar 0 costs (a normal frame has 16 ms at 60 Hz); a frame under way at
// most 0.5 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "character/testing/cast_files.hpp"
#include "render/detail/cine/dancers/dancers.hpp"

namespace {

namespace dancers = render::cine::dancers;
namespace fs = std::filesystem;

struct Stage {
  dancers::Dancers cast;
  dancers::StageDance dance;
};

// The cast without GPU objects, and its dance read from a pack file as the stage reads it.
const Stage& stage() {
  static const std::optional<Stage> made = [] {
    std::vector<character::format::CharacterModel> models;
    for (const float height : {1.7f, 1.85f, 1.6f}) {
      const auto bytes = character::testing::character_file(character::testing::hero_source(height, 2000)).bytes();
      models.push_back(*character::format::read(bytes));
    }
    Stage out;
    out.cast.slots = dancers::build_cast(models)->slots;
    const fs::path pack = fs::temp_directory_path() / "zz-dancers-bench.gkdl";
    character::testing::write_file_bytes(pack, character::testing::stage_dance_pack(4, 1200).bytes());
    std::vector<dancers::Place> places;
    for (const dancers::DancerSlot& slot : dancers::kDancerSlots) places.push_back({slot.x, slot.y, slot.z, slot.yaw});
    out.dance = *dancers::StageDance::load(pack, out.cast, places);
    fs::remove(pack);
    return std::optional(std::move(out));
  }();
  return *made;
}

core::features::MusicFrame at_bar(double bar) {
  core::features::MusicFrame music;
  music.bar = static_cast<float>(bar);
  music.beat = static_cast<float>(bar * 4);
  music.tempo_bpm = 124.0f;
  music.energy = 0.7f;
  return music;
}

void FirstFrameAtBar(benchmark::State& state) {
  const core::features::MusicFrame music = at_bar(static_cast<double>(state.range(0)) + 0.5);
  for (auto _ : state) {
    state.PauseTiming();
    Stage fresh = stage();
    state.ResumeTiming();
    fresh.dance.drive(fresh.cast, music);
    benchmark::DoNotOptimize(fresh.cast.rows.data());
  }
}
BENCHMARK(FirstFrameAtBar)->Arg(0)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void FrameUnderWay(benchmark::State& state) {
  Stage running = stage();
  double bar = 100'000;
  for (auto _ : state) {
    running.dance.drive(running.cast, at_bar(bar));
    benchmark::DoNotOptimize(running.cast.rows.data());
    bar += 1.0 / 30 / 4 * (124.0 / 60);  // 30 frames a second
  }
}
BENCHMARK(FrameUnderWay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
