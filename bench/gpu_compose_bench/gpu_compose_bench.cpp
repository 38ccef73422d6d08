// One steady 1080 x 1920 output frame (keyed camera, clip, overlay) composed
// by the Composer on the GPU compositor and read back as NV12, beside the
// processor path composing the same inputs; the ratio of the two closes the
// run. On lavapipe the "GPU" is this same processor, so the ratio shows the
// GPU layer's overhead rather than a GPU's gain: no target binds here.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "compose_inputs.hpp"
#include "gpu/testing/software_driver.hpp"
#include "player/compose/composer.hpp"
#include "player/gpu_compose/studio_gpu.hpp"

namespace {

using namespace compose_bench;

void run(benchmark::State& state, player::compose::ComposerOptions options) {
  player::compose::Composer composer(std::move(options));
  player::compose::Studio studio(composer, {});
  set_up(composer, studio);
  const auto camera = camera_frame();
  const auto clip = clip_frame();
  composer.update(player::compose::NewClip{true});
  for (auto _ : state) {
    auto made = composer.compose({&camera, &clip, 200, false, false});
    if (!made || !*made) state.SkipWithError("no frame");
    benchmark::DoNotOptimize(composer.nv12().data());
  }
  state.SetLabel(composer.gpu_frame_drawn() ? "GPU" : "processor");
}

void BM_GpuFrame(benchmark::State& state) {
  gpu::testing::use_software_driver();
  player::compose::ComposerOptions options;
  options.make_gpu = player::gpu_compose::make_compositor();
  run(state, std::move(options));
}
BENCHMARK(BM_GpuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessorFrame(benchmark::State& state) { run(state, {}); }
BENCHMARK(BM_ProcessorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the runs as usual and keeps each one's real time per frame.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration) ms[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> ms;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.ms.contains("BM_GpuFrame") && reporter.ms.contains("BM_ProcessorFrame"))
    std::printf("GPU path / processor path: %.2f\n", reporter.ms["BM_GpuFrame"] / reporter.ms["BM_ProcessorFrame"]);
  benchmark::Shutdown();
  return 0;
}
