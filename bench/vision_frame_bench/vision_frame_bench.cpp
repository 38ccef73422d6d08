// The vision work of one camera frame as the studio spreads it: the
// segmentation net at 256 x 144 and the pose net at 192 x 192 with the
// embedded trained weights, each on a thread of its own as their workers run
// them (the pose net with its worker's thread count), while the compose
// thread blurs a 1080 x 1920 NV12 frame at the strongest amount; wall-clock
// ms per frame, on the processor's best path (ZZ_VECTOR_FORM=avx2 or
// portable for a narrower one; the form is printed before the ratio).
// Run under `taskset -c 0,1` for two cores. Target: at most half the 33 ms
// frame budget there. The parts alone: bench/tinynet_bench and
// bench/vision_kernels_bench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "../interleaved.hpp"
#include "../vector_form.hpp"
#include "player/blur/blur.hpp"
#include "tinynet/nets/movenet.hpp"
#include "tinynet/nets/selfie.hpp"
#include "tinynet_weights/embedded.hpp"
#include "vision/pose/pose_worker.hpp"

namespace {

std::vector<std::uint8_t> noise_bytes(std::size_t n) {
  std::mt19937 gen(5);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen());
  return v;
}

// The nets with the embedded weights and the inputs of one frame.
struct FrameWork {
  static constexpr std::uint32_t kWidth = 1080, kHeight = 1920;
  std::optional<tinynet::nets::selfie::Selfie> cut;
  std::optional<tinynet::nets::movenet::Movenet> pose;
  std::vector<std::uint8_t> camera = noise_bytes(std::size_t{kWidth} * kHeight * 3 / 2);
  std::vector<std::uint8_t> cut_rgb = noise_bytes(256 * 144 * 3), pose_rgb = noise_bytes(192 * 192 * 3);
  std::vector<float> mask = std::vector<float>(256 * 144);
  vcam_core::DecodedFrame copy{.data = camera, .width = kWidth, .height = kHeight, .format = vcam_core::PixelFormat::Nv12};
  player::blur::LensScratch blur_scratch;  // kept from frame to frame, as the compose thread keeps its own

  FrameWork() {
    const auto isa = tinynet::kernels::Isa::detect();
    if (auto made = tinynet::nets::selfie::Selfie::create(tinynet_weights::selfie(), isa)) cut.emplace(std::move(*made));
    if (auto made = tinynet::nets::movenet::Movenet::create(tinynet_weights::movenet(), isa, vision::pose::kNetThreads)) pose.emplace(std::move(*made));
  }
  bool loaded() const { return cut && pose; }

  // One frame: each net on a thread of its own, the blur on this one.
  void run() {
    std::jthread cutting([&] { cut->run_sized(cut_rgb, 256, 144, mask); });
    std::jthread posing([&] { benchmark::DoNotOptimize(pose->run(pose_rgb)); });
    std::memcpy(copy.data.data(), camera.data(), camera.size());
    player::blur::blur_whole(copy, 128, blur_scratch);  // takes the widest form the processor (and ZZ_VECTOR_FORM) allows
    benchmark::DoNotOptimize(copy.data.data());
  }
};

void BM_CutPoseAndBlurOneFrame(benchmark::State& state) {
  FrameWork work;
  if (!work.loaded()) {
    state.SkipWithError("the embedded weights do not load");
    return;
  }
  for (auto _ : state) work.run();
}
BENCHMARK(BM_CutPoseAndBlurOneFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// The last line: the frame beside a plain copy of the camera frame, timed in
// turn, and against the 33 ms frame budget.
int print_ratios() {
  FrameWork work;
  if (!work.loaded()) {
    std::fprintf(stderr, "the embedded weights do not load\n");
    return 1;
  }
  std::vector<std::uint8_t> target(work.camera.size());
  constexpr int kCopies = 4;
  const auto copy = [&] {
    std::memcpy(target.data(), work.camera.data(), work.camera.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  };
  const bench::Work works[] = {
      {"vision frame", [&] { work.run(); }},
      // Warmed by a first copy and timed over a few more, as a steady stream copies.
      {"frame copies", [&] { for (int i = 0; i < kCopies; ++i) copy(); }, copy},
  };
  std::vector<double> ms = bench::interleaved_medians(works, 120);
  ms[1] /= kCopies;
  constexpr double kBudgetMs = 33.0;
  bench::print_vector_form();
  std::printf("medians of 120 frames in turn: vision frame %.2f ms wall, NV12 frame copy %.3f ms\n", ms[0], ms[1]);
  std::printf("ratio: vision frame %.1fx the frame copy, %.2f of the %.0f ms frame budget (target at most 0.5 on two cores)\n",
              ms[0] / ms[1], ms[0] / kBudgetMs, kBudgetMs);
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
