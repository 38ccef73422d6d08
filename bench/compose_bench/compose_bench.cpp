// One 1080 x 1920 output frame composed on the processor with a camera, a
// clip and the overlay, the camera's green key on; the same frame in the middle
// of a fade between two sources; beside them the frame with nothing but the
// camera (its look, no key), and a plain copy of the same bytes as the floor.
// BM_ProcessorFrameNewClip shows a new clip frame each time, as a clip at the
// output's rate does.
// Target: BM_ProcessorFrame at most 4 times BM_PlainCopy, the two timed in
// turn in one run (the last line). Run pinned to one core: taskset -c N.
// ZZ_VECTOR_FORM=avx2 or portable holds the row code to that form; the
// form is printed before the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../interleaved.hpp"
#include "../vector_form.hpp"
#include "compose_inputs.hpp"
#include "player/compose/composer.hpp"
#include "player/frame/output.hpp"
#include "player/transition/transition.hpp"
#include "test_support/held_clock.hpp"

namespace {

using namespace compose_bench;
using player::frame::kBgraBytes;

void BM_ProcessorFrame(benchmark::State& state) {
  player::compose::ComposerOptions options;
  player::compose::Composer composer(std::move(options));
  player::compose::Studio studio(composer, {});
  set_up(composer, studio);
  const auto camera = camera_frame();
  const auto clip = clip_frame();
  composer.update(player::compose::NewClip{true});
  for (auto _ : state) {
    auto made = composer.compose({&camera, &clip, 200, true, false});
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(BM_ProcessorFrame)->Unit(benchmark::kMillisecond);

// The same with another clip frame every time, as a clip at the output's
// rate gives: nothing of the clip's key is kept from the frame before.
void BM_ProcessorFrameNewClip(benchmark::State& state) {
  player::compose::ComposerOptions options;
  player::compose::Composer composer(std::move(options));
  player::compose::Studio studio(composer, {});
  set_up(composer, studio);
  const auto camera = camera_frame();
  const ClipFrames clips;
  composer.update(player::compose::NewClip{true});
  for (auto _ : state) {
    auto made = composer.compose({&camera, &clips.next(), 200, true, false});
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(BM_ProcessorFrameNewClip)->Unit(benchmark::kMillisecond);

// The processor frame while a fade from the previous source runs: the held
// clock stands still a quarter into a long fade, so every frame is blended.
void BM_BlendedFrame(benchmark::State& state) {
  const auto clock = test_support::HeldClock::moving();
  player::compose::ComposerOptions options;
  options.clock = clock;
  player::compose::Composer composer(std::move(options));
  player::compose::Studio studio(composer, {});
  set_up(composer, studio);
  const auto camera = camera_frame();
  const auto clip = clip_frame();
  composer.update(player::compose::NewClip{true});
  (void)composer.compose({&camera, &clip, 200, true, false});
  const std::vector<std::uint8_t> old_nv12(composer.nv12().size(), 40), old_bgra(composer.bgra().size(), 40);
  composer.set_transition(
      player::transition::Running(player::transition::kMaxMs, player::transition::Kind::Fade, old_nv12, old_bgra,
                                  clock->now() - std::chrono::milliseconds(player::transition::kMaxMs / 4)));
  for (auto _ : state) {
    auto made = composer.compose({&camera, &clip, 200, true, false});
    benchmark::DoNotOptimize(made);
  }
  if (!composer.transition_running()) state.SkipWithError("the fade ended");
}
BENCHMARK(BM_BlendedFrame)->Unit(benchmark::kMillisecond);

// The camera alone with its look, the key off, no clip and no overlay: what
// BM_ProcessorFrame costs beyond it is the key's, the clip's and the overlay's.
void BM_CameraOnlyFrame(benchmark::State& state) {
  player::compose::Composer composer;
  player::compose::Studio studio(composer, {});
  composer.update(player::compose::CameraLook{camera_look(false)});
  const auto camera = camera_frame();
  for (auto _ : state) {
    auto made = composer.compose({&camera, nullptr, 255, true, false});
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(BM_CameraOnlyFrame)->Unit(benchmark::kMillisecond);

// The floor: copying the BGRA frame's bytes once.
void BM_PlainCopy(benchmark::State& state) {
  std::vector<std::uint8_t> src(kBgraBytes, 1), dst(kBgraBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBgraBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// The last line: the processor frame (the clip frame the same as last time,
// and a new one each time), and the camera alone beside a plain copy of the
// frame's bytes, timed in turn so that all see the same load.
int print_ratios() {
  player::compose::Composer frame;
  player::compose::Studio frame_studio(frame, {});
  set_up(frame, frame_studio);
  player::compose::Composer new_clip_frame;
  player::compose::Studio new_clip_studio(new_clip_frame, {});
  set_up(new_clip_frame, new_clip_studio);
  const ClipFrames clips;
  new_clip_frame.update(player::compose::NewClip{true});
  player::compose::Composer camera_only;
  player::compose::Studio camera_studio(camera_only, {});
  camera_only.update(player::compose::CameraLook{camera_look(false)});
  const auto camera = camera_frame();
  const auto clip = clip_frame();
  frame.update(player::compose::NewClip{true});
  std::vector<std::uint8_t> src(kBgraBytes, 1), dst(kBgraBytes);
  const bench::Work works[] = {
      {"processor frame", [&] { benchmark::DoNotOptimize(frame.compose({&camera, &clip, 200, true, false})); }},
      {"new clip frame",
       [&] { benchmark::DoNotOptimize(new_clip_frame.compose({&camera, &clips.next(), 200, true, false})); }},
      {"camera only", [&] { benchmark::DoNotOptimize(camera_only.compose({&camera, nullptr, 255, true, false})); }},
      {"plain copy",
       [&] {
         std::memcpy(dst.data(), src.data(), kBgraBytes);
         benchmark::DoNotOptimize(dst.data());
         benchmark::ClobberMemory();
       }},
  };
  const std::vector<double> ms = bench::interleaved_medians(works, 200);
  bench::print_vector_form();
  std::printf(
      "medians of 200 rounds in turn: processor frame %.2f ms, with a new clip frame each time %.2f ms, camera only "
      "%.2f ms, plain copy %.3f ms\n",
      ms[0], ms[1], ms[2], ms[3]);
  std::printf(
      "ratio: processor frame %.1fx the plain copy, with a new clip frame each time %.1fx, camera only %.1fx (target "
      "at most 4x)\n",
      ms[0] / ms[3], ms[1] / ms[3], ms[2] / ms[3]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return print_ratios();
}
